/*
 * Checks one keyring-backed secret store under a single key. The key starts missing, is written,
 * is overwritten, is removed and then reads as missing again.
 */
#include "TestMain.h"

#include "platform/SecretStore.h"

// Runs against the desktop keyring of its own D-Bus session (see with-keyring.sh).
class TestSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void roundTripThroughTheKeyring()
    {
        KeyringSecretStore store(QStringLiteral("Rivuvoroziz-Test"));
        const QString key = QStringLiteral("MailServer/Password");
        QString secret;
        QCOMPARE(store.read(key, &secret), SecretStore::NotFound);
        QCOMPARE(store.write(key, QStringLiteral("Pässwort 1")), SecretStore::Done);
        QCOMPARE(store.read(key, &secret), SecretStore::Done);
        QCOMPARE(secret, QStringLiteral("Pässwort 1"));
        QCOMPARE(store.write(key, QStringLiteral("zwei")), SecretStore::Done);
        QCOMPARE(store.read(key, &secret), SecretStore::Done);
        QCOMPARE(secret, QStringLiteral("zwei"));
        QCOMPARE(store.remove(key), SecretStore::Done);
        QCOMPARE(store.read(key, &secret), SecretStore::NotFound);
        // A read that finds nothing clears the output string, which still held "zwei" from the
        // read before the remove.
        QVERIFY(secret.isEmpty());
    }
};

RVZ_TEST_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
