#pragma once
// Keeps the message boxes the print tool would show while it lives, each
// answered with the next of the given answers, else as closed.

#include <deque>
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
        vRequests.push_back(request);
        if (qAnswers.empty()) {
            return -1;
        }
        const int nAnswer = qAnswers.front();
        qAnswers.pop_front();
        return nAnswer;
    }
    std::vector<std::string> vTexts;
    std::vector<fc::ModalBoxRequest> vRequests;
    std::deque<int> qAnswers;

private:
    fc::IModalBoxPresenter* m_pPrevious;
};

}  // namespace test
}  // namespace prx
