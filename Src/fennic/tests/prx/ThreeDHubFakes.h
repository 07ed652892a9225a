#pragma once
// Stand-ins for the 3D Hubs service's tests: the send-progress dialog and the
// sign-in view.

#include <QObject>
#include <QString>

#include <vector>

namespace prx {
namespace test {

// Records the progress states the service sets.
class RecordingProgress : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void SetStatus(int nState, int /*nUnused*/ = 0) { vStates.push_back(nState); }
    std::vector<int> vStates;
signals:
    void OnCompleted();
};

// A sign-in view that answers when told to.
class SignInStandIn : public QObject
{
    Q_OBJECT
public:
    QString sAddress;
signals:
    void onGetSessionId(QString sSessionId, QString sSecureSession);
    void onClose();
};

}  // namespace test
}  // namespace prx
