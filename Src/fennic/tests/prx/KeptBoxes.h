#pragma once
// Keeps the texts of the message boxes the print tool would show, each
// answered as closed, while it lives.

#include <string>
#include <vector>

#include "sys/ModalBoxes.h"

namespace prx {
namespace test {

class KeptBoxes : public fc::IModalBoxPresenter
{
public:
    KeptBoxes() : m_pPrevious(fc::SetModalBoxPresenter(this)) {}
    ~KeptBoxes() override { fc::SetModalBoxPresenter(m_pPrevious); }
    KeptBoxes(const KeptBoxes&) = delete;
    KeptBoxes& operator=(const KeptBoxes&) = delete;
    int Run(const fc::ModalBoxRequest& request) override
    {
        vTexts.push_back(request.sText.toStdString());
        return -1;
    }
    std::vector<std::string> vTexts;

private:
    fc::IModalBoxPresenter* m_pPrevious;
};

}  // namespace test
}  // namespace prx
