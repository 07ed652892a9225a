/*
 * Turns QtKeychain's asynchronous jobs into blocking calls: each method sets up a job on its own
 * stack and RunJob waits for it and folds its error into a Result. Other events are still handled
 * during the wait, so unrelated code can run before a call returns.
 */
#include "credentials/KeychainCredentialStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qt5keychain/keychain.h>

namespace fc {

namespace {

// Runs a configured job to its end (or the time limit) and maps its outcome.
ICredentialStore::Result RunJob(QKeychain::Job& job, int nTimeoutMs)
{
    if (QCoreApplication::instance() == nullptr) {
        return ICredentialStore::Result::Failed;
    }
    // The job is a local of the caller; deleting itself would free stack memory.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool bFinished = false;
    // With the loop as context, the connection ends with it and cannot reach these locals later.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        bFinished = true;
        loop.quit();
    });
    QTimer::singleShot(nTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    // A quit before exec has no effect, so a job already finished would otherwise wait out the
    // whole limit.
    if (!bFinished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Without a finish, job.error() says nothing about the outcome.
    if (!bFinished) {
        return ICredentialStore::Result::Failed;
    }
    switch (job.error()) {
    case QKeychain::NoError:
        return ICredentialStore::Result::Ok;
    case QKeychain::EntryNotFound:
        return ICredentialStore::Result::NotFound;
    default:
        return ICredentialStore::Result::Failed;
    }
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString& sService, int nTimeoutMs)
    : m_sService(sService), m_nTimeoutMs(nTimeoutMs)
{
}

ICredentialStore::Result KeychainCredentialStore::Read(const QString& sKey, QString& sValue)
{
    QKeychain::ReadPasswordJob job(m_sService);
    job.setKey(sKey);
    const Result eResult = RunJob(job, m_nTimeoutMs);
    if (eResult == Result::Ok) {
        sValue = job.textData();
    }
    return eResult;
}

ICredentialStore::Result KeychainCredentialStore::Write(const QString& sKey, const QString& sValue)
{
    QKeychain::WritePasswordJob job(m_sService);
    job.setKey(sKey);
    job.setTextData(sValue);
    return RunJob(job, m_nTimeoutMs);
}

ICredentialStore::Result KeychainCredentialStore::Remove(const QString& sKey)
{
    QKeychain::DeletePasswordJob job(m_sService);
    job.setKey(sKey);
    const Result eResult = RunJob(job, m_nTimeoutMs);
    return eResult == Result::NotFound ? Result::Ok : eResult;
}

}  // namespace fc
