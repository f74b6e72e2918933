// The sync account of the settings file, the check of a typed server
// address, and the password store without a secret service (the tests run
// with a session bus address that leads nowhere).

#include "settings/ProfileFile.h"
#include "support/FileContent.h"
#include "sync/SecretStore.h"
#include "sync/SyncSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using tasksync::AddressCheck;
using tasksync::SecretStore;

Q_DECLARE_METATYPE(AddressCheck::Verdict)

namespace {
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The file's mode bits as the system holds them, -1 when it has none.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Runs one store operation and waits for its answer.
struct Answer
{
    std::optional<SecretStore::Result> result;
    SecretStore::Done done()
    {
        return [this](const SecretStore::Result &r) { result = r; };
    }
    bool wait() { return QTest::qWaitFor([this] { return result.has_value(); }, 20000); }
};
} // namespace

class TestSyncAccount : public QObject
{
    Q_OBJECT
private slots:
    void addressCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<AddressCheck::Verdict>("verdict");
        QTest::addColumn<QString>("said");
        using V = AddressCheck::Verdict;
        QTest::newRow("blank") << u"  "_s << V::Off << u"this computer only"_s;
        QTest::newRow("https root") << u" https://dav.example.org/ "_s << V::Accepted << QString();
        QTest::newRow("https collection") << u"https://example.org/remote.php/dav/calendars/ann/tasks/"_s
                                          << V::Accepted << QString();
        QTest::newRow("upper-case scheme") << u"HTTPS://Example.org"_s << V::Accepted << QString();
        QTest::newRow("http to 127.0.0.1") << u"http://127.0.0.1:5232/"_s << V::Accepted << QString();
        QTest::newRow("http to localhost") << u"http://LocalHost:5232/"_s << V::Accepted << QString();
        QTest::newRow("http to ::1") << u"http://[::1]:5232/ann/"_s << V::Accepted << QString();
        QTest::newRow("http to another machine") << u"http://nas.home/dav/"_s << V::Unencrypted
                                                 << u"unencrypted to nas.home"_s;
        QTest::newRow("http to a name starting 127") << u"http://127.example.org/"_s << V::Unencrypted
                                                     << u"unencrypted"_s;
        QTest::newRow("no scheme") << u"example.org/dav"_s << V::Refused << u"https://"_s;
        QTest::newRow("ftp") << u"ftp://example.org/"_s << V::Refused << u"https://"_s;
        QTest::newRow("file") << u"file:///etc/passwd"_s << V::Refused << u"https://"_s;
        QTest::newRow("no server") << u"https:///dav/"_s << V::Refused << u"no server"_s;
        QTest::newRow("password in the address") << u"https://ann:s3cret@example.org/"_s << V::Refused
                                                 << u"plain text"_s;
        QTest::newRow("not an address") << u"https://exa mple.org/"_s << V::Refused << u"https://"_s;
    }

    void addressCheck()
    {
        QFETCH(QString, text);
        QFETCH(AddressCheck::Verdict, verdict);
        QFETCH(QString, said);
        const AddressCheck check = tasksync::checkAddress(text);
        QCOMPARE(check.verdict, verdict);
        QVERIFY2(check.message.contains(said), qPrintable(check.message));
        const bool usable = verdict == AddressCheck::Verdict::Accepted || verdict == AddressCheck::Verdict::Unencrypted;
        QCOMPARE(check.url.isValid() && !check.url.isEmpty(), usable);
        if (usable)
            QCOMPARE(check.url, QUrl(text.trimmed()));
    }

    // The [Sync] section: defaults when it is missing, what is written comes
    // back, an address that cannot be used turns sync off.
    void accountInSettingsFile()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(u"Nudgewick.ini"_s);
        tasksync::Account account = tasksync::readAccount(ProfileFile(ini));
        QVERIFY(!account.configured());
        QCOMPARE(account.intervalMinutes, 15);

        {
            ProfileFile file(ini);
            tasksync::writeAccount(file, u" https://dav.example.org/ann/ "_s, u"ann"_s, 0);
            file.save();
        }
        QVERIFY(readFile(ini).contains("[Sync]\nAddress=https://dav.example.org/ann/\nUser=ann\nInterval=0\n"));
        account = tasksync::readAccount(ProfileFile(ini));
        QVERIFY(account.configured());
        QCOMPARE(account.address, QUrl(u"https://dav.example.org/ann/"_s));
        QCOMPARE(account.user, u"ann"_s);
        QCOMPARE(account.intervalMinutes, 0);

        writeFile(ini, "[Sync]\nAddress=ftp://example.org/\nUser=ann\nInterval=-5\n");
        account = tasksync::readAccount(ProfileFile(ini));
        QVERIFY(!account.configured());
        QCOMPARE(account.intervalMinutes, 0);
    }

    // No secret service: the password goes into a file only its owner can
    // read, comes back from it, and a blank password removes the file.
    void fileWithoutSecretService()
    {
        QTemporaryDir dir;
        SecretStore store(dir.path());
        QObject context;

        Answer written;
        store.write(u"s3cret ünïcode"_s, &context, written.done());
        QVERIFY2(!written.result, "the answer comes from the event loop, not from inside the call");
        QVERIFY(written.wait());
        QCOMPARE(written.result->place, SecretStore::Place::File);
        QVERIFY2(written.result->error.isEmpty(), qPrintable(written.result->error));
        QCOMPARE(store.filePath(), dir.filePath(u"SyncPassword"_s));
        QCOMPARE(modeOf(store.filePath()), 0600);
        QCOMPARE(QString::fromUtf8(readFile(store.filePath())), u"s3cret ünïcode"_s);

        Answer read;
        store.read(&context, read.done());
        QVERIFY(read.wait());
        QCOMPARE(read.result->password, u"s3cret ünïcode"_s);
        QCOMPARE(read.result->place, SecretStore::Place::File);
        QCOMPARE(store.place(), SecretStore::Place::File);

        Answer cleared;
        store.write(QString(), &context, cleared.done());
        QVERIFY(cleared.wait());
        QVERIFY(cleared.result->error.isEmpty());
        QVERIFY(!QFile::exists(store.filePath()));

        Answer none;
        store.read(&context, none.done());
        QVERIFY(none.wait());
        QVERIFY(none.result->password.isEmpty());
        QVERIFY(none.result->error.isEmpty());
    }

    // A password file others could read (copied by hand, restored from an
    // archive) is closed to them when it is read.
    void openFileIsNarrowed()
    {
        QTemporaryDir dir;
        SecretStore store(dir.path());
        writeFile(store.filePath(), "hunter2");
        QVERIFY(QFile::setPermissions(store.filePath(), OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QObject context;
        Answer read;
        store.read(&context, read.done());
        QVERIFY(read.wait());
        QCOMPARE(read.result->password, u"hunter2"_s);
        QCOMPARE(modeOf(store.filePath()), 0600);
    }

    // A refused write is reported, and the old password stays.
    void refusedWriteIsReported()
    {
        QTemporaryDir dir;
        SecretStore store(dir.path());
        writeFile(store.filePath(), "old");
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QObject context;
        Answer written;
        store.write(u"new"_s, &context, written.done());
        QVERIFY(written.wait());
        QFile::setPermissions(dir.path(), OwnerOnly | QFileDevice::ExeOwner);
        if (QFile::exists(store.filePath()) && readFile(store.filePath()) == "new")
            QSKIP("the folder's mode does not hold writes back here (running as root?)");
        QVERIFY2(written.result->error.contains(u"could not be saved"_s), qPrintable(written.result->error));
        QCOMPARE(readFile(store.filePath()), QByteArray("old"));
    }

    // An answer whose asker has gone is dropped.
    void goneContextGetsNoAnswer()
    {
        QTemporaryDir dir;
        SecretStore store(dir.path());
        bool answered = false;
        auto context = std::make_unique<QObject>();
        store.write(u"pw"_s, context.get(), [&](const SecretStore::Result &) { answered = true; });
        context.reset();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(store.filePath()), 20000);
        QTest::qWait(50);
        QVERIFY(!answered);
    }

    // A store that goes (the program ends, the settings dialog closes)
    // while the secret service has not answered yet: its answer, when it
    // comes, reaches nothing that is gone.
    void storeGoneBeforeTheAnswer()
    {
        QTemporaryDir dir;
        bool answered = false;
        {
            SecretStore store(dir.path());
            Answer first;
            store.read(&store, first.done());
            QVERIFY(first.wait());
            store.read(&store, [&](const SecretStore::Result &) { answered = true; });
            store.write(u"pw"_s, &store, [&](const SecretStore::Result &) { answered = true; });
            store.remove(&store, [&](const SecretStore::Result &) { answered = true; });
        }
        QTest::qWait(300);
        QVERIFY(!answered);
    }
};

QTEST_GUILESS_MAIN(TestSyncAccount)
#include "tst_SyncAccount.moc"
