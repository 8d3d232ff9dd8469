#include "platform/SecretStore.h"

#include <qt5keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

SecretStore*& installed()
{
    static SecretStore* store = nullptr;
    return store;
}

// Runs the job and waits for its end; false when it did not end in time.
bool runJob(QKeychain::Job* job, int timeoutMs)
{
    job->setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

SecretStore::Result resultOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Done;
    case QKeychain::EntryNotFound:
        return SecretStore::NotFound;
    default:
        return SecretStore::Unavailable;
    }
}

} // namespace

SecretStore* SecretStore::instance()
{
    if (installed())
        return installed();
    static KeyringSecretStore keyring(QCoreApplication::applicationName().isEmpty()
                                          ? QStringLiteral("Rivuvoroziz")
                                          : QCoreApplication::applicationName());
    return &keyring;
}

void SecretStore::setInstance(SecretStore* store)
{
    installed() = store;
}

KeyringSecretStore::KeyringSecretStore(const QString& service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs)
{
}

SecretStore::Result KeyringSecretStore::read(const QString& key, QString* secret)
{
    secret->clear();
    // A job still running after the time limit ends on its own and deletes itself.
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    if (!runJob(job, m_timeoutMs)) {
        job->setAutoDelete(true);
        return Unavailable;
    }
    const Result result = resultOf(*job);
    if (result == Done)
        *secret = job->textData();
    delete job;
    return result;
}

SecretStore::Result KeyringSecretStore::write(const QString& key, const QString& secret)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    if (!runJob(job, m_timeoutMs)) {
        job->setAutoDelete(true);
        return Unavailable;
    }
    const Result result = resultOf(*job);
    delete job;
    return result;
}

SecretStore::Result KeyringSecretStore::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    if (!runJob(job, m_timeoutMs)) {
        job->setAutoDelete(true);
        return Unavailable;
    }
    const Result result = resultOf(*job);
    delete job;
    return result;
}
