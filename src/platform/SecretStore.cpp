/*
 * Supplies the program's secret store and implements the keyring store on top of qtkeychain's
 * asynchronous jobs, turning each job into a blocking call. instance() returns the store installed
 * through setInstance when there is one, otherwise a keyring store built on first use. Each read,
 * write and remove creates its job on the heap and hands it to finish, which runs it in a local
 * event loop bounded by the time limit and maps its error to a Result. After that, finish either
 * deletes the job or, when the job is still running, leaves the deletion to the job itself.
 */
#include "platform/SecretStore.h"

#include <qt5keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <type_traits>

namespace {

// A function-local static, so the pointer is set up before any caller can use it; null means no
// store is installed.
SecretStore*& installed()
{
    static SecretStore* store = nullptr;
    return store;
}

// Runs the job and waits for its end; false when it did not end in time.
bool runJob(QKeychain::Job* job, int timeoutMs)
{
    // Auto-delete is turned off so the job stays alive after finished fires and resultOf and
    // textData can still read it; finish then deletes it or turns auto-delete back on.
    job->setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    // The connection's context is the local loop, so it is dropped when the loop is destroyed at
    // return, and a job that finishes late never touches these stack variables.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start() needs no loop; without this check exec would wait for the
    // full time limit. Excluding user input keeps the user from starting other actions while the
    // call waits.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

// Only EntryNotFound becomes NotFound; every other error code counts as Unavailable.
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
    // Built once, on the first call with no store installed, under the application's name, or
    // under a fixed name when that name is empty.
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

// Runs the job to its end; a job still running after the time limit ends on
// its own and deletes itself.
template <class Job> static SecretStore::Result finish(Job* job, int timeoutMs, QString* secret = nullptr)
{
    // The job is still running here; with auto-delete back on it deletes itself once it ends, so
    // it is never freed twice.
    if (!runJob(job, timeoutMs)) {
        job->setAutoDelete(true);
        return SecretStore::Unavailable;
    }
    const SecretStore::Result result = resultOf(*job);
    // Only read jobs carry text data; the compile-time branch keeps textData out of the write and
    // delete instantiations.
    if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
        if (secret && result == SecretStore::Done)
            *secret = job->textData();
    }
    delete job;
    return result;
}

SecretStore::Result KeyringSecretStore::read(const QString& key, QString* secret)
{
    // The secret is emptied first, so the caller sees an empty string on NotFound and Unavailable;
    // secret must not be null.
    secret->clear();
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    return finish(job, m_timeoutMs, secret);
}

SecretStore::Result KeyringSecretStore::write(const QString& key, const QString& secret)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    return finish(job, m_timeoutMs);
}

SecretStore::Result KeyringSecretStore::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    return finish(job, m_timeoutMs);
}
