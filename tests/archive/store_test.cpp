// Opening the archive: a new database, an older one brought up to date, and
// every way a database file can be unfit, each refused in Korean with what was
// stored left as it was.

#include "archive/dialect.h"
#include "archive/error.h"
#include "archive/schema.h"
#include "archive/store.h"
#include "tests/archive/fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

namespace rida::archive::testing {
namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

QByteArray digest(const QString& path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

class ArchiveStore : public OnBothBackends {};
using ArchiveStoreInAFile = ArchiveTest; // what only a database file has

TEST_F(ArchiveStoreInAFile, NewDatabaseIsOwnerOnlyInWalModeWithForeignKeysAtTheCurrentVersion)
{
    auto store = open();
    EXPECT_EQ(store->schemaVersion(), currentSchemaVersion());
    EXPECT_EQ(currentSchemaVersion(), 4);
    EXPECT_EQ(modeOf(databasePath()), mode_t(0600));

    QSqlDatabase db = QSqlDatabase::database(store->connectionName());
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("wal"));
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA foreign_keys")) && query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
    const QStringList tables = db.tables();
    for (const char* table :
         {"schema_version", "regions", "office_districts", "users", "documents", "lots", "settings", "audit_log"})
        EXPECT_TRUE(tables.contains(QLatin1String(table))) << table;

    // A lot search by its parts and by its PNU each has an index.
    ASSERT_TRUE(query.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT document_id FROM lots WHERE region_code = "
                                          "'9911025021' AND san = 0 AND main_number = 12")) &&
                query.next());
    EXPECT_TRUE(query.value(3).toString().contains(QLatin1String("lots_by_lot")))
        << query.value(3).toString().toStdString();
    ASSERT_TRUE(query.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT document_id FROM lots WHERE pnu = "
                                          "'9911025021100120000'")) &&
                query.next());
    EXPECT_TRUE(query.value(3).toString().contains(QLatin1String("lots_by_pnu")))
        << query.value(3).toString().toStdString();
}

TEST_P(ArchiveStore, TwoStoresOnOneFileHaveConnectionsOfTheirOwn)
{
    auto first = ready();
    auto second = open();
    EXPECT_NE(first->connectionName(), second->connectionName());
    first->setSetting(QStringLiteral("preview.scale"), QStringLiteral("50"));
    EXPECT_EQ(second->setting(QStringLiteral("preview.scale")), QStringLiteral("50"));
    first.reset();
    EXPECT_TRUE(second->hasUsers());
}

// A database made by the first version, with a user, regions, a document and
// its lots, opens at the current version with its records whole and every lot
// given its PNU.
TEST_P(ArchiveStore, MigratesAVersionOneDatabaseKeepingItsRecords)
{
    const QByteArray hash = hashPassword(QStringLiteral("old-pw"), PasswordCost::minimum());
    {
        RawConnection raw(*this);
        migrate(raw.db(), *dialectFor(location()), 0, 1);
        EXPECT_EQ(schemaVersion(raw.db(), *dialectFor(location())), 1);
        raw.exec(QStringLiteral("INSERT INTO users (id, name, role, password_hash, created_at) VALUES "
                                "(1, '이전관리자', 'admin', '%1', '2020-01-01T00:00:00.000Z')")
                     .arg(QString::fromLatin1(hash)));
        raw.exec(QStringLiteral("INSERT INTO regions VALUES ('9911025021', '임의도 가상시 임의읍 임의리', '임의도', "
                                "'가상시', '임의읍', '임의리', 0)"));
        raw.exec(
            QStringLiteral("INSERT INTO documents (id, kind, survey_year, survey_month, region_code, page_path, "
                           "original_folder, original_name, page_sha256, page_bytes, registered_by, registered_at, "
                           "registration) VALUES (7, 'G', 1998, 1, '9911025021', '1998/a.jpg', '/scans/', 'a.jpg', "
                           "'%1', 3, 1, '2020-01-02T00:00:00.000Z', 'manual')")
                .arg(QString(64, u'a')));
        raw.exec(QStringLiteral("INSERT INTO lots (document_id, region_code, san, main_number, sub_number) VALUES "
                                "(7, '9911025021', 0, 12, 3), (7, '9911025021', 1, 101, 0)"));
    }
    auto store = open();
    EXPECT_EQ(store->schemaVersion(), currentSchemaVersion());
    ASSERT_TRUE(store->signIn(QStringLiteral("이전관리자"), QStringLiteral("old-pw")).ok());
    const QList<StoredLot> lots = store->lotsOf(7);
    ASSERT_EQ(lots.size(), 2);
    EXPECT_EQ(lots[0].parcelNumber, QStringLiteral("9911025021100120003"));
    EXPECT_EQ(lots[1].parcelNumber, QStringLiteral("9911025021201010000"));
    LotQuery query;
    query.regionCode = kImuiRi;
    query.mainNumber = 101;
    ASSERT_EQ(store->findDocuments(query).size(), 1);
    // The audit log came with version 2.
    store->setSetting(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(store->auditLog().size(), 1);
}

TEST_P(ArchiveStore, RefusesADatabaseOfANewerVersionAndLeavesItAlone)
{
    ready()->insertDocument(document(QStringLiteral("a.jpg"), {{kImuiRi, false, 1, 0}}));
    {
        RawConnection raw(*this);
        raw.exec(QStringLiteral("UPDATE schema_version SET version = %1").arg(currentSchemaVersion() + 1));
    }
    const QByteArray before = digest(databasePath());
    const ArchiveError e = thrown([&] { open(); });
    EXPECT_EQ(e.failure(), Failure::NewerSchema);
    EXPECT_TRUE(e.text().startsWith(QStringLiteral("이 데이터베이스는 더 새로운 버전의 프로그램이 만든 것입니다")))
        << e.text().toStdString();
    EXPECT_EQ(digest(databasePath()), before);
    RawConnection raw(*this);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT version FROM schema_version")).toInt(), currentSchemaVersion() + 1);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM documents")).toInt(), 1);
}

// Files that are no archive of ours, or that cannot be written. Each is
// refused with its own message; a file that held records still holds them.
TEST_F(ArchiveStoreInAFile, UnfitDatabaseFilesAreRefusedInKorean)
{
    struct Case {
        const char* name;
        std::function<void(ArchiveStoreInAFile&)> make; // lays the file out
        std::function<QString(ArchiveStoreInAFile&)> location;
        Failure failure;
        QString says;
        bool createIfMissing = true;
    };
    auto atDatabase = [](ArchiveStoreInAFile& t) { return t.databasePath(); };
    auto archiveWithARecord = [](ArchiveStoreInAFile& t) {
        t.ready()->insertDocument(ArchiveStore::document(QStringLiteral("a.jpg"), {{kImuiRi, false, 1, 0}}));
    };
    const std::vector<Case> cases{
        {"not a database", [](ArchiveStoreInAFile& t) { writeFile(t.databasePath(), QByteArray(8192, 'x')); },
         atDatabase, Failure::Damaged, QStringLiteral("손상되었거나 데이터베이스가 아닙니다")},
        {"another program's database",
         [](ArchiveStoreInAFile& t) {
             RawConnection raw(t.databasePath());
             raw.exec(QStringLiteral("CREATE TABLE customers (id INTEGER)"));
         },
         atDatabase, Failure::Damaged, QStringLiteral("이 프로그램의 데이터베이스가 아닙니다")},
        {"read-only file",
         [&](ArchiveStoreInAFile& t) {
             archiveWithARecord(t);
             QFile::setPermissions(t.databasePath(), QFile::ReadOwner);
         },
         atDatabase, Failure::ReadOnly, QStringLiteral("읽기 전용")},
        {"read-only folder",
         [&](ArchiveStoreInAFile& t) {
             archiveWithARecord(t);
             QFile::setPermissions(t.base_, QFile::ReadOwner | QFile::ExeOwner);
         },
         atDatabase, Failure::ReadOnly, QStringLiteral("데이터베이스 폴더에 쓸 수 없습니다")},
        {"a folder in its place", [](ArchiveStoreInAFile& t) { QDir().mkpath(t.databasePath()); }, atDatabase,
         Failure::Invalid, QStringLiteral("폴더가 있습니다")},
        {"missing where it must be there", [](ArchiveStoreInAFile&) {}, atDatabase, Failure::Missing,
         QStringLiteral("데이터베이스 파일이 없습니다"), false},
        {"a server's address with a password", [](ArchiveStoreInAFile&) {},
         [](ArchiveStoreInAFile&) { return QStringLiteral("postgresql://kim:secret@db.example/rida"); },
         Failure::Invalid, QStringLiteral("비밀번호는 주소에 쓰지 않습니다")},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moveTo(QString::number(++folder));
        c.make(*this);
        const QByteArray before = readFile(databasePath());
        StoreOptions options = quickOptions();
        options.connection.createIfMissing = c.createIfMissing;
        const ArchiveError e = thrown([&] { Store::open(c.location(*this), options); });
        EXPECT_EQ(e.failure(), c.failure);
        EXPECT_TRUE(e.text().contains(c.says)) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(QLatin1String("secret"))) << "a password in a message";
        EXPECT_EQ(readFile(databasePath()), before);
        QFile::setPermissions(base_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (c.failure == Failure::ReadOnly) {
            QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
            EXPECT_EQ(open()->totals().pages, 1);
        }
    }
}

// Another program holds the database: opening waits as long as the busy
// timeout allows and then says so, and a write does the same without losing
// what was there.
TEST_F(ArchiveStoreInAFile, ALockedDatabaseIsWaitedForABoundedTimeThenRefused)
{
    auto store = ready();
    store->insertDocument(document(QStringLiteral("a.jpg"), {{kImuiRi, false, 1, 0}}));
    {
        RawConnection other(databasePath());
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        other.exec(QStringLiteral("INSERT INTO settings (key, value) VALUES ('held', 'by another program')"));
        QElapsedTimer clock;
        clock.start();
        const ArchiveError e = thrown([&] {
            store->insertDocument(document(QStringLiteral("b.jpg"), {{kImuiRi, false, 2, 0}}));
        });
        EXPECT_EQ(e.failure(), Failure::Locked);
        EXPECT_TRUE(e.text().contains(QStringLiteral("잠그고"))) << e.text().toStdString();
        EXPECT_GE(clock.elapsed(), 250); // it did wait
        other.exec(QStringLiteral("ROLLBACK"));
    }
    EXPECT_EQ(store->totals().pages, 1);
    store->insertDocument(document(QStringLiteral("b.jpg"), {{kImuiRi, false, 2, 0}}));
    EXPECT_EQ(store->totals().pages, 2);
    store.reset();

    RawConnection other(databasePath());
    other.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    other.exec(QStringLiteral("INSERT INTO settings (key, value) VALUES ('held', 'for good')"));
    const ArchiveError e = thrown([&] { open(); });
    EXPECT_EQ(e.failure(), Failure::Locked);
    EXPECT_TRUE(e.text().contains(QStringLiteral("기다렸지만 열 수 없었습니다"))) << e.text().toStdString();
}

// The disk fills up halfway through a document with many lots: nothing of it
// is stored, the earlier records stay, and once there is room it goes in.
TEST_F(ArchiveStoreInAFile, AFullDiskStoresNothingOfTheDocumentAndKeepsTheRest)
{
    auto store = ready();
    store->insertDocument(document(QStringLiteral("a.jpg"), {{kImuiRi, false, 1, 0}}));
    QList<NewLot> many;
    for (int k = 1; k <= 2000; ++k)
        many.append({kImuiRi, k % 2 == 0, k, k % 7});
    QSqlQuery limit(QSqlDatabase::database(store->connectionName()));
    ASSERT_TRUE(limit.exec(QStringLiteral("PRAGMA page_count")) && limit.next());
    const int pages = limit.value(0).toInt();
    ASSERT_TRUE(limit.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    limit.finish();

    const ArchiveError e = thrown([&] { store->insertDocument(document(QStringLiteral("big.jpg"), many)); });
    EXPECT_EQ(e.failure(), Failure::DiskFull);
    EXPECT_TRUE(e.text().contains(QStringLiteral("디스크 공간이 부족하여 저장하지 못했습니다")))
        << e.text().toStdString();
    EXPECT_EQ(store->totals().pages, 1);
    LotQuery all;
    EXPECT_EQ(store->findDocuments(all).size(), 1);

    ASSERT_TRUE(limit.exec(QStringLiteral("PRAGMA max_page_count = 1000000")));
    limit.finish();
    const qint64 id = store->insertDocument(document(QStringLiteral("big.jpg"), many));
    EXPECT_EQ(store->lotsOf(id).size(), 2000);
}

RIDA_ON_BOTH_BACKENDS(ArchiveStore);

// ---- On a database server --------------------------------------------------

// Addresses of a server, single and multi-host, as an office's archive.ini
// names them: what QPSQL is given, and what is refused (never repeating the
// address, which may hold a password).
TEST(ServerAddress, TakesTheUrlAndTheMultiHostFormApart)
{
    struct Case {
        const char* url;
        QStringList hosts, ports;
        const char* database;
        const char* user;
        const char* options; // connect options, or the refusal's words
        bool refused = false;
    };
    const std::vector<Case> cases{
        {"postgresql://kim@db.office:5433/rida",
         {"db.office"},
         {"5433"},
         "rida",
         "kim",
         "port='5433';sslmode='prefer';connect_timeout='10';application_name='rida'"},
        {"postgresql://db1.office,db2.office:5433/rida?target_session_attrs=read-write&sslmode=verify-full",
         {"db1.office", "db2.office"},
         {"5432", "5433"},
         "rida",
         "",
         "port='5432,5433';sslmode='verify-full';target_session_attrs='read-write';connect_timeout='10';"
         "application_name='rida'"},
        {"postgres://[::1]:5432/rida?sslrootcert=/etc/rida/ca.crt&connect_timeout=3",
         {"::1"},
         {"5432"},
         "rida",
         "",
         "port='5432';sslmode='prefer';sslrootcert='/etc/rida/ca.crt';connect_timeout='3';application_name='rida'"},
        {"postgresql://%2Fvar%2Frun%2Fpostgresql/rida",
         {"/var/run/postgresql"},
         {},
         "rida",
         "",
         "sslmode='prefer';connect_timeout='10';application_name='rida'"},
        {"postgresql:///rida?host=/tmp/s&user=lee",
         {"/tmp/s"},
         {},
         "rida",
         "lee",
         "sslmode='prefer';connect_timeout='10';application_name='rida'"},
        {"postgresql://kim:secret@db/rida", {}, {}, "", "", "비밀번호는 주소에 쓰지 않습니다", true},
        {"postgresql://db/rida?password=secret", {}, {}, "", "", "비밀번호는 주소에 쓰지 않습니다", true},
        {"postgresql://db/rida?sslmode=sometimes", {}, {}, "", "", "sslmode는", true},
        {"postgresql://db/rida?target_session_attrs=fast", {}, {}, "", "", "target_session_attrs는", true},
        {"postgresql://db:99999/rida", {}, {}, "", "", "포트는", true},
        {"postgresql://db", {}, {}, "", "", "데이터베이스 이름이 없습니다", true},
        {"postgresql://db/rida?options=-c%20x%3D1", {}, {}, "", "", "알 수 없는 설정입니다", true},
        {"postgresql://a,b,c/rida?port=1,2", {}, {}, "", "", "포트의 수가", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        if (c.refused) {
            const ArchiveError e = thrown([&] { parseServerAddress(QString::fromUtf8(c.url)); });
            EXPECT_EQ(e.failure(), Failure::Invalid);
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.options))) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains(QLatin1String("secret")));
            continue;
        }
        const ServerAddress a = parseServerAddress(QString::fromUtf8(c.url));
        EXPECT_EQ(a.hosts, c.hosts);
        EXPECT_EQ(a.ports, c.ports);
        EXPECT_EQ(a.database, QString::fromUtf8(c.database));
        EXPECT_EQ(a.userName, QString::fromUtf8(c.user));
        EXPECT_EQ(a.connectOptions(), QString::fromUtf8(c.options));
    }
    EXPECT_EQ(parseServerAddress(QStringLiteral("postgresql://kim@db1,db2:5433/rida?sslmode=require")).text(),
              QStringLiteral("postgresql://kim@db1:5432,db2:5433/rida"));
}

// What a server's failure is, by its SQLSTATE; and the words a message quotes.
TEST(PostgresqlDialect, ReadsTheServersFailuresByTheirState)
{
    const auto dialect = postgresqlDialect();
    struct Case {
        const char* state;
        Failure failure;
    };
    const std::vector<Case> cases{
        {"23505", Failure::Conflict},    {"23503", Failure::Conflict},   {"40001", Failure::Locked},
        {"40P01", Failure::Locked},      {"55P03", Failure::Locked},     {"08006", Failure::Unreachable},
        {"57P01", Failure::Unreachable}, {"42501", Failure::NotAllowed}, {"28P01", Failure::NotAllowed},
        {"25006", Failure::ReadOnly},    {"53100", Failure::DiskFull},   {"XX001", Failure::Damaged},
        {"42P01", Failure::Database},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const QSqlError error(QStringLiteral("QPSQL: Unable to create query"),
                              QStringLiteral("ERROR:  some words\n(%1)").arg(QLatin1String(c.state)),
                              QSqlError::StatementError, QLatin1String(c.state));
        EXPECT_EQ(dialect->classify(error), c.failure);
        EXPECT_EQ(dialect->errorText(error), QStringLiteral("some words"));
    }
    // Without a state the driver lost the connection.
    EXPECT_EQ(dialect->classify(QSqlError(QString(), QStringLiteral("server closed the connection unexpectedly"),
                                          QSqlError::StatementError)),
              Failure::Unreachable);
}

class ArchiveServer : public ArchiveTest, public ::testing::WithParamInterface<Backend> {
public:
    Backend backend() const override { return GetParam(); }
};

// Servers and databases that cannot be used: each refused in Korean, the
// password never repeated, the server's databases left as they were.
TEST_P(ArchiveServer, UnfitServersAndDatabasesAreRefusedInKorean)
{
    ready()->insertDocument(document(QStringLiteral("a.jpg"), {{kImuiRi, false, 1, 0}}));
    const QString here = location();
    const QString database = here.mid(here.lastIndexOf(u'/') + 1);
    const QString server = here.left(here.lastIndexOf(u'/'));
    struct Case {
        const char* name;
        QString location;
        QString password;
        Failure failure;
        QString says;
    };
    const QString missingFolder = QStringLiteral("postgresql://rida_test@%2Fnonexistent%2Frida/") + database;
    QString otherLogin = server;
    otherLogin.replace(QLatin1String("rida_test@"), QLatin1String("nobody@"));
    const std::vector<Case> cases{
        {"a wrong password", here, QStringLiteral("wrong-password"), Failure::NotAllowed,
         QStringLiteral("데이터베이스 서버가 로그인을 거부했습니다")},
        {"an unknown login", otherLogin + u'/' + database, serverPassword(), Failure::NotAllowed,
         QStringLiteral("로그인을 거부했습니다")},
        {"no server at that address", missingFolder, serverPassword(), Failure::Unreachable,
         QStringLiteral("데이터베이스 서버에 연결할 수 없습니다")},
        {"no such database", server + QStringLiteral("/no_such_database"), serverPassword(), Failure::Missing,
         QStringLiteral("그런 데이터베이스")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreOptions options = quickOptions();
        options.connection.password = c.password;
        const ArchiveError e = thrown([&] { Store::open(c.location, options); });
        EXPECT_EQ(e.failure(), c.failure);
        EXPECT_TRUE(e.text().contains(c.says)) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(c.password)) << "a password in a message";
    }
    EXPECT_EQ(open()->totals().pages, 1);
}

// Another clerk's transaction holds a table: a write waits as long as the
// wait allows, then says so and stores nothing; afterwards it goes in.
TEST_P(ArchiveServer, AHeldTableIsWaitedForABoundedTimeThenRefused)
{
    auto store = ready();
    store->insertDocument(document(QStringLiteral("a.jpg"), {{kImuiRi, false, 1, 0}}));
    {
        RawConnection other(*this);
        other.exec(QStringLiteral("BEGIN"));
        other.exec(QStringLiteral("LOCK TABLE documents IN EXCLUSIVE MODE"));
        QElapsedTimer clock;
        clock.start();
        const ArchiveError e = thrown([&] {
            store->insertDocument(document(QStringLiteral("b.jpg"), {{kImuiRi, false, 2, 0}}));
        });
        EXPECT_EQ(e.failure(), Failure::Locked);
        EXPECT_TRUE(e.text().contains(QStringLiteral("잠그고"))) << e.text().toStdString();
        EXPECT_GE(clock.elapsed(), 250); // it did wait
        other.exec(QStringLiteral("ROLLBACK"));
    }
    EXPECT_EQ(store->totals().pages, 1);
    store->insertDocument(document(QStringLiteral("b.jpg"), {{kImuiRi, false, 2, 0}}));
    EXPECT_EQ(store->totals().pages, 2);
}

// The server ends the connection (restarted, or the network gone): the
// command in progress fails in Korean, nothing of it is stored, and the next
// command connects again.
TEST_P(ArchiveServer, ABrokenConnectionFailsTheCommandAndTheNextOneConnectsAgain)
{
    auto store = ready();
    store->insertDocument(document(QStringLiteral("a.jpg"), {{kImuiRi, false, 1, 0}}));
    QSqlQuery backend(QSqlDatabase::database(store->connectionName()));
    ASSERT_TRUE(backend.exec(QStringLiteral("SELECT pg_backend_pid()")) && backend.next());
    const qint64 pid = backend.value(0).toLongLong();
    backend.finish();
    RawConnection(*this).value(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid));

    const ArchiveError e = thrown([&] {
        store->insertDocument(document(QStringLiteral("b.jpg"), {{kImuiRi, false, 2, 0}}));
    });
    EXPECT_EQ(e.failure(), Failure::Unreachable) << e.text().toStdString();
    EXPECT_TRUE(e.text().startsWith(QStringLiteral("데이터베이스 서버에 연결할 수 없습니다")))
        << e.text().toStdString();
    auto other = open();
    EXPECT_EQ(other->totals().pages, 1);

    // The next command connects again by itself.
    LotQuery second;
    second.mainNumber = 2;
    EXPECT_TRUE(store->findDocuments(second).isEmpty());
    store->insertDocument(document(QStringLiteral("b.jpg"), {{kImuiRi, false, 2, 0}}));
    EXPECT_EQ(other->totals().pages, 2);
}

// A database on the server that holds tables of something else is not taken
// over: refused, and its tables left as they were.
TEST_P(ArchiveServer, ADatabaseOfSomethingElseIsRefusedAndLeftAlone)
{
    RawConnection(*this).exec(QStringLiteral("CREATE TABLE customers (id INTEGER)"));
    const ArchiveError e = thrown([&] { open(); });
    EXPECT_EQ(e.failure(), Failure::Damaged);
    EXPECT_TRUE(e.text().contains(QStringLiteral("이 프로그램의 데이터베이스가 아닙니다"))) << e.text().toStdString();
    RawConnection raw(*this);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")).toInt(), 1);
}

RIDA_ON_POSTGRESQL(ArchiveServer);

} // namespace
} // namespace rida::archive::testing
