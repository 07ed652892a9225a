#pragma once
// A send-progress dialog for the print services' tests: keeps the states it
// is set to, and hands each to a function when one is given.

#include <QObject>

#include <functional>
#include <vector>

namespace fc {
namespace test {

class RecordingProgressDialog : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void SetStatus(int nState, int /*nUnused*/ = 0)
    {
        vStates.push_back(nState);
        if (onStatus) {
            onStatus(nState);
        }
    }
    std::vector<int> vStates;
    std::function<void(int)> onStatus;

signals:
    void OnCompleted();
};

}  // namespace test
}  // namespace fc
