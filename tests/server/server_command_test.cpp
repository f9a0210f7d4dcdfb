// urna-operator server set / off / init, run as a program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "server/server_fixture.h"
#include "server_store/server_schema.h"
#include "support/child_program.h"
#include "support/kiosk_dir.h"
#include "support/run_program.h"

namespace urna::test {
namespace {

// The tests run urna-operator as a child program and judge it by its exit code, its messages and
// what it leaves behind: the settings file, the password file or the database. Here 0 means done,
// 1 a refused or failed request and 2 wrong usage. The ServerCommand tests need just a kiosk
// folder of their own, while the ServerTest ones also use the shared cluster and databases named
// after the fixture's. Several tests run commands in sequence on one folder or database, so each
// step relies on the state the step before it left.
ProgramRun serverCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{URNA_OPERATOR_PATH, "server"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(argv);
}

TEST(ServerCommand, SetStoresTheStringAndOffRemovesIt) {
    KioskDir dir;
    const std::string settings = operatorSettingsPath(dir.exePath());
    storeOperatorSettings(settings, "admin", "secret");
    // The bytes before the command are kept, so that the comparisons below prove the server's
    // section is added after them and nothing earlier is rewritten.
    const std::string before = readFileBytes(settings);

    // The quoted database name with a space and Cyrillic letters checks that the string comes back
    // from the settings exactly as it was given.
    const std::string conninfo = "host=/run/urna port=5433 dbname='выборы 2026' user=kiosk1";
    ProgramRun run = serverCommand({"set", conninfo, "--kiosk", dir.folder()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Сервер выборов /run/urna:5433 задан"), std::string::npos) << run.err;
    EXPECT_EQ(readFileBytes(settings), before + "[Server]\r\nConnInfo=\"" + conninfo + "\"\r\n");
    EXPECT_EQ(readServerConninfo(dir.exePath()), conninfo);
    struct stat st {};
    ASSERT_EQ(stat(settings.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The sign-in is untouched.
    EXPECT_TRUE(operatorSignInMatches(dir.exePath(), "admin", "secret"));

    run = serverCommand({"off", "--kiosk", dir.folder()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readServerConninfo(dir.exePath()), std::nullopt);
    // Turning the server off removes the string but leaves the empty section header, so the file
    // does not return to its first bytes.
    EXPECT_EQ(readFileBytes(settings), before + "[Server]\r\n");
    // A second "off" finds nothing to remove; it says so and still succeeds.
    run = serverCommand({"off", "--kiosk", dir.folder()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("не был задан"), std::string::npos) << run.err;
}

TEST(ServerCommand, RefusesWhatMustNotBeStored) {
    struct Case {
        const char* conninfo;
        // For a refused string this is a part of the error; for an accepted one further down, the
        // servers the success message must name.
        const char* errorPart;
    };
    const Case cases[] = {
        {"host=/run/urna password=kiosk-secret", "не должна содержать пароль"},
        {"postgresql://kiosk1:kiosk-secret@/urna?host=/run/urna", "не должна содержать пароль"},
        {"host=vybory.school.local dbname=urna", "sslmode=verify-full"},
        {"host=localhost,10.0.0.5 sslmode=require", "sslmode=verify-full"},
        {"hostaddr=10.0.0.5", "sslmode=verify-full"},
        {"host=/run/urna dbname='unclosed", "Строка подключения к серверу выборов неверна"},
        {"host=/run/urna\ndbname=urna", "должна быть одной строкой"},
        // A list of servers writes to the primary only.
        {"host=/run/a,/run/b dbname=urna", "укажите в ней target_session_attrs=read-write"},
        {"host=/run/a,/run/b target_session_attrs=any", "вместо target_session_attrs=any"},
        {"host=/run/a,/run/b target_session_attrs=read-only", "target_session_attrs=read-write"},
        {"host=/run/a,/run/b target_session_attrs=standby", "target_session_attrs=read-write"},
        {"host=/run/a port=1,2 target_session_attrs=prefer-standby",
         "target_session_attrs=read-write"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that a settings file found afterwards can only come from
        // this case.
        KioskDir dir;
        const ProgramRun run = serverCommand({"set", c.conninfo, "--kiosk", dir.folder()});
        EXPECT_EQ(run.exitCode, 1) << c.conninfo;
        EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << c.conninfo << ": " << run.err;
        // The error must not repeat the password it complains about, as the operator's screen or a
        // log may keep it.
        EXPECT_EQ(run.err.find("kiosk-secret"), std::string::npos) << run.err;
        // A refused string leaves no settings file at all, not even an empty one.
        EXPECT_FALSE(fileExists(operatorSettingsPath(dir.exePath()))) << c.conninfo;
    }
    // Accepted: a socket folder, the loopback address, a network host with a checked certificate,
    // a primary and its standby. The message names each server.
    const Case accepted[] = {
        {"host=/run/urna", "/run/urna:5432"},
        {"host=127.0.0.1 port=5433", "127.0.0.1:5433"},
        {"dbname=urna", ":5432"},
        {"host=vybory.school.local sslmode=verify-full sslrootcert=/etc/urna/ca.crt",
         "vybory.school.local:5432"},
        {"host=a.school.local,b.school.local hostaddr=10.0.0.5,10.0.0.6 port=5433,5434 "
         "sslmode=verify-full target_session_attrs=read-write",
         "a.school.local:5433, b.school.local:5434"},
    };
    for (const Case& c : accepted) {
        KioskDir dir;
        const ProgramRun run = serverCommand({"set", c.conninfo, "--kiosk", dir.folder()});
        EXPECT_EQ(run.exitCode, 0) << c.conninfo << ": " << run.err;
        // The message fills in port 5432 when the string gives none, and pairs lists by position:
        // hosts a and b with ports 5433 and 5434. Where both host and hostaddr are given, it shows
        // the host.
        EXPECT_NE(run.err.find(std::string(c.errorPart) + " задан"), std::string::npos) << run.err;
    }
}

// server set with the password on standard input, as a script gives it.
ProgramRun setWithPassword(const std::string& conninfo, const std::string& folder,
                           const std::string& passwordLine) {
    // The password goes through standard input, so it does not appear among the program's
    // arguments.
    ChildProgram child(
        {URNA_OPERATOR_PATH, "server", "set", conninfo, "--password-stdin", "--kiosk", folder});
    child.send(passwordLine);
    return child.finish();
}

// The line libpq looks the password up by goes first, fields escaped as libpq reads them; a line
// for the same host, port, database and login goes, and every other line stays.
TEST(ServerCommand, SetWritesTheKioskPasswordIntoThePasswordFile) {
    KioskDir dir;
    const std::string file = dir.path("pgpass");
    const std::string passfile = " passfile=" + file;
    // Lines that must survive byte for byte: a comment, another login on the same server, and a
    // wildcard with a Windows line ending.
    const std::string others =
        "# school\n"
        "vybory.school.local:5432:urna:kiosk2:other\n"
        "*:*:*:*:wildcard\r\n";
    writeFileBytes(file, "vybory.school.local:5432:urna:kiosk1:old\n" + others);
    // The file starts out readable by everyone, so the 0600 found below is the command's doing. On
    // Unix libpq ignores a password file that the group or others can access.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);

    const std::string remote =
        "host=vybory.school.local dbname=urna user=kiosk1 sslmode=verify-full";
    // The password is new:pa\ss. In the file a colon separates fields and a backslash escapes, so
    // it is stored as new\:pa\\ss. Its line must stand before the wildcard, because libpq takes
    // the first line that matches.
    ProgramRun run = setWithPassword(remote + passfile, dir.folder(), "new:pa\\ss");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFileBytes(file),
              "vybory.school.local:5432:urna:kiosk1:new\\:pa\\\\ss\n" + others);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(run.err.find("new:pa"), std::string::npos) << run.err;
    // The settings keep the path of the password file, not the password.
    EXPECT_EQ(readServerConninfo(dir.exePath()), remote + passfile);

    // An empty line leaves the file as it is.
    const std::string before = readFileBytes(file);
    run = setWithPassword(remote + passfile, dir.folder(), "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFileBytes(file), before);

    // A password file that cannot be written: the server is not set either.
    KioskDir unwritable;
    // The folder "none" does not exist, so the password file cannot be created there.
    run = setWithPassword(remote + " passfile=" + unwritable.path("none/pgpass"),
                          unwritable.folder(), "pw");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("не удалось записать файл паролей " + unwritable.path("none/pgpass")),
              std::string::npos)
        << run.err;
    // No settings file may remain: a failed password write must not leave a kiosk pointed at a
    // server it has no password for.
    EXPECT_FALSE(fileExists(operatorSettingsPath(unwritable.exePath())));

    // One line for each host; a socket folder of libpq's default is "localhost", a missing
    // database the login's name.
    struct Case {
        const char* conninfo;
        const char* lines;
    };
    // Lists are paired by position, giving one line for each host. In the last case hostaddr
    // stands in for the missing host, and the login k:1 also serves as the database name, so its
    // colon is escaped in both fields.
    const Case cases[] = {
        {"host=a.school,b.school port=5433,5434 dbname=urna user=kiosk1 sslmode=verify-full "
         "target_session_attrs=read-write",
         "a.school:5433:urna:kiosk1:pw\nb.school:5434:urna:kiosk1:pw\n"},
        {"host=/var/run/postgresql dbname=urna user=kiosk1", "localhost:5432:urna:kiosk1:pw\n"},
        {"hostaddr=127.0.0.1 port=6000 user=k:1", "127.0.0.1:6000:k\\:1:k\\:1:pw\n"},
    };
    for (const Case& c : cases) {
        KioskDir kiosk;
        const std::string own = kiosk.path("pgpass");
        // The parentheses make a std::string first; without them two plain character pointers
        // would be added, which does not compile.
        run = setWithPassword(c.conninfo + (" passfile=" + own), kiosk.folder(), "pw");
        EXPECT_EQ(run.exitCode, 0) << c.conninfo << ": " << run.err;
        // The whole file is compared: it did not exist before, so it must hold these lines and
        // nothing else.
        EXPECT_EQ(readFileBytes(own), c.lines) << c.conninfo;
    }
}

TEST(ServerCommand, BadUsageAndHelp) {
    KioskDir dir;
    // Exit code 2 covers a missing subcommand, a missing or surplus argument, an unknown
    // subcommand and an unknown option.
    EXPECT_EQ(serverCommand({}).exitCode, 2);
    EXPECT_EQ(serverCommand({"set"}).exitCode, 2);
    EXPECT_EQ(serverCommand({"set", "a", "b"}).exitCode, 2);
    EXPECT_EQ(serverCommand({"frobnicate"}).exitCode, 2);
    EXPECT_EQ(serverCommand({"off", "--bogus"}).exitCode, 2);
    const ProgramRun help = serverCommand({"set", "--help"});
    // Help that was asked for is a success and goes to standard output, while errors go to
    // standard error.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Использование: urna-operator server set СТРОКА"), std::string::npos);
    const ProgramRun missing = serverCommand({"off", "--kiosk", dir.path("nowhere")});
    // The arguments are well formed here and only the folder is absent, so the code is 1 and not
    // 2.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("нет такой папки"), std::string::npos) << missing.err;
}

TEST_F(ServerTest, InitPreparesANewDatabaseAndRunsAgainWithoutChange) {
    // The fixture has already prepared its own database, so a first run of init needs another one.
    testServer().createDatabase(database() + "_fresh");
    const std::string admin = testServer().adminConninfo(database() + "_fresh");
    ProgramRun run = serverCommand({"init", admin});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Сервер выборов " + testServer().socketFolder() + ":5432 готов"),
              std::string::npos)
        << run.err;
    // Without a pause between check-ins, the repeated attempts below are decided by the name
    // alone.
    testServer().adminSql(database() + "_fresh",
                          "UPDATE urna.settings SET check_in_interval = '0'");
    const std::string kiosk = testServer().conninfo() + " dbname=" + database() +
                              "_fresh user=" + kKioskLogin +
                              " passfile=" + testServer().passwordFile();
    server::ServerElection election(kiosk);
    EXPECT_TRUE(election.checkIn("Petrov").accepted);

    run = serverCommand({"init", admin});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The refusal shows that the second init kept the voters: had the table been emptied or made
    // anew, the same name would be accepted.
    EXPECT_FALSE(election.checkIn("Petrov").accepted);
    const auto schemaVersion = [&] {
        return testServer().adminSql(database() + "_fresh",
                                     "SELECT version FROM urna.schema_version");
    };
    EXPECT_EQ(schemaVersion(), std::to_string(server::kSchemaVersion));

    // A version 1 schema (the same tables; a new election added one to the lists' version) is
    // brought up to the current version, its functions replaced, its data kept.
    testServer().adminSql(database() + "_fresh", "UPDATE urna.schema_version SET version = 1");
    // Only the version number was set back, so init takes the upgrade path over a database that
    // already holds a voter.
    run = serverCommand({"init", admin});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(schemaVersion(), std::to_string(server::kSchemaVersion));
    EXPECT_FALSE(election.checkIn("Petrov").accepted);
    // The catalogue column prosrc holds a function's source text, so the query looks inside the
    // installed body of new_election. PostgreSQL prints true as "t".
    EXPECT_EQ(testServer().adminSql(database() + "_fresh",
                                    "SELECT prosrc LIKE '%<< 32%' FROM pg_proc "
                                    "WHERE proname = 'new_election'"),
              "t");
    // A version 3 schema has no voter roll: the step to the roll adds its table.
    testServer().adminSql(database() + "_fresh",
                          "DROP TABLE urna.roll; UPDATE urna.schema_version SET version = 3");
    run = serverCommand({"init", admin});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(schemaVersion(), std::to_string(server::kSchemaVersion));
    // Reading through the function proves that the dropped table is back and that the function
    // works with it; the new roll is empty.
    EXPECT_EQ(testServer().adminSql(database() + "_fresh", "SELECT count(*) FROM urna.read_roll()"),
              "0");
    // Petrov is still refused, so the voters outlived this upgrade as well.
    EXPECT_FALSE(election.checkIn("Petrov").accepted);
}

// Version 2's kiosks folded names by the letters of windows-1251. Unicode folds them alike but for
// the micro sign, which folds to the Greek mu: those names are folded anew, so the voter stays
// refused; a name the new folding had already checked in keeps both rows.
TEST_F(ServerTest, InitFoldsTheNamesOfAVersion2SchemaAsTheKiosksNowFoldThem) {
    testServer().createDatabase(database() + "_v2");
    const std::string admin = testServer().adminConninfo(database() + "_v2");
    ASSERT_EQ(serverCommand({"init", admin}).exitCode, 0);
    const auto sql = [&](const std::string& statement) {
        return testServer().adminSql(database() + "_v2", statement);
    };
    // One login tries five names in a row below, which an interval between check-ins would get in
    // the way of.
    sql("UPDATE urna.settings SET check_in_interval = '0'");
    // The schema itself is current; the number alone makes the next init treat the names as
    // version 2's.
    sql("UPDATE urna.schema_version SET version = 2");
    // The first and third names are written with the micro sign, the fourth with the Greek mu.
    // Folded anew, the third would equal the fourth, which is the clash to be tested; the second
    // has no such letter and must not change.
    sql("INSERT INTO urna.voters VALUES ('µ-мезон'), ('ёлкин пётр'), ('µ и µ'), ('μ и μ')");

    const ProgramRun run = serverCommand({"init", admin});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(sql("SELECT version FROM urna.schema_version"),
              std::to_string(server::kSchemaVersion));
    // Collation "C" sorts by bytes, so the order does not hang on the server's locale. In UTF-8
    // the micro sign begins with C2, the Greek mu with CE and ё with D1; between the two Greek
    // names, the space (20) comes before the hyphen (2D).
    EXPECT_EQ(sql("SELECT string_agg(folded_name, '|' ORDER BY folded_name COLLATE \"C\") "
                  "FROM urna.voters"),
              "µ и µ|μ и μ|μ-мезон|ёлкин пётр");
    server::ServerElection election(testServer().conninfo() + " dbname=" + database() +
                                    "_v2 user=" + kKioskLogin +
                                    " passfile=" + testServer().passwordFile());
    // These spellings all lead to voters already stored: the micro sign and the capital Greek mu
    // both fold to the small mu, and capitals fold to small letters. The last name meets the Greek
    // row that was there before the upgrade.
    for (const char* name : {"µ-Мезон", "Μ-МЕЗОН", "ЁЛКИН ПЁТР", "µ и µ"})
        EXPECT_FALSE(election.checkIn(name).accepted) << name;
    // Here the surname has ё but the first name has е. Folding does not merge the two letters, so
    // this is a different voter from the stored "ёлкин пётр" and is let in.
    EXPECT_TRUE(election.checkIn("Ёлкин Петр").accepted);
}

// The script for psql on the server: the same preparation without urna-operator there, and the
// same refusal of a database that is not UTF-8, which leaves nothing behind.
TEST_F(ServerTest, InitSqlIsAScriptThatPsqlRunsOnTheServer) {
    const ProgramRun script = serverCommand({"init", "--sql"});
    ASSERT_EQ(script.exitCode, 0) << script.err;
    KioskDir dir;
    // The script is what the command prints on standard output, saved unchanged for psql to read.
    writeFileBytes(dir.path("urna-schema.sql"), script.out);
    const auto psqlFile = [&](const std::string& database) {
        // The -X option keeps psql from reading a personal startup file, which could change how
        // the script runs.
        return runProgram({std::string(URNA_PG_BINDIR) + "/psql", "-X", "-q", "-d",
                           testServer().adminConninfo(database), "-f",
                           dir.path("urna-schema.sql")});
    };

    testServer().createDatabase(database() + "_psql");
    ProgramRun run = psqlFile(database() + "_psql");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The name's second check-in below comes at once: no interval between a login's check-ins.
    testServer().adminSql(database() + "_psql", "UPDATE urna.settings SET check_in_interval = '0'");
    EXPECT_EQ(
        testServer().adminSql(database() + "_psql", "SELECT version FROM urna.schema_version"),
        std::to_string(server::kSchemaVersion));
    server::ServerElection election(testServer().conninfo() + " dbname=" + database() +
                                    "_psql user=" + kKioskLogin +
                                    " passfile=" + testServer().passwordFile());
    EXPECT_TRUE(election.checkIn("Petrov").accepted);
    // The script can be run again over a prepared database: the voter checked in before is still
    // refused afterwards.
    run = psqlFile(database() + "_psql");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(election.checkIn("Petrov").accepted);

    // PostgreSQL allows an encoding other than the template's only when copying template0, and the
    // C locale goes with any encoding.
    testServer().adminSql("postgres", "CREATE DATABASE " + database() +
                                          "_latin ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' "
                                          "TEMPLATE template0");
    run = psqlFile(database() + "_latin");
    // The code comes from psql and not from urna-operator, so the test asks only that it is not
    // zero.
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("не в кодировке UTF8"), std::string::npos) << run.err;
    // Without the schema's name in the catalogue, nothing of the refused preparation has stayed in
    // the database.
    EXPECT_EQ(testServer().adminSql(database() + "_latin",
                                    "SELECT count(*) FROM pg_namespace WHERE nspname = 'urna'"),
              "0");
    // Printing the script needs no server, so a connection string beside --sql is wrong usage.
    EXPECT_EQ(serverCommand({"init", "--sql", "dbname=urna"}).exitCode, 2);
}

TEST_F(ServerTest, CheckConnectsAsTheKioskWillAndNamesAnUnpreparedServer) {
    KioskDir dir;
    ProgramRun run = serverCommand({"check", "--kiosk", dir.folder()});
    // A kiosk with no server set is a valid state, so the check reports it on standard output and
    // succeeds.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Сервер выборов не задан"), std::string::npos) << run.out;

    ASSERT_EQ(serverCommand({"set", kioskConninfo(), "--kiosk", dir.folder()}).exitCode, 0);
    run = serverCommand({"check", "--kiosk", dir.folder()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A newly prepared database has had no candidate lists stored, hence version 0.
    EXPECT_NE(run.out.find("Сервер выборов " + testServer().socketFolder() +
                           ":5432 отвечает киоску; версия списков кандидатов: 0."),
              std::string::npos)
        << run.out;

    // A settings file that cannot be read is no file without a server.
    KioskDir unreadable;
    // A folder in the file's place makes reading fail whatever rights the user has. The check must
    // report that error rather than say that no server is set.
    ASSERT_EQ(mkdir(operatorSettingsPath(unreadable.exePath()).c_str(), 0700), 0);
    run = serverCommand({"check", "--kiosk", unreadable.folder()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Cannot open file \"" + operatorSettingsPath(unreadable.exePath()) +
                           "\". Is a directory"),
              std::string::npos)
        << run.err;

    // A database that server init has not prepared.
    testServer().createDatabase(database() + "_bare");
    const std::string bare = testServer().conninfo() + " dbname=" + database() +
                             "_bare user=" + kKioskLogin +
                             " passfile=" + testServer().passwordFile();
    // Setting the server succeeds although the database is not prepared; it is the check that
    // finds this out.
    ASSERT_EQ(serverCommand({"set", bare, "--kiosk", dir.folder()}).exitCode, 0);
    run = serverCommand({"check", "--kiosk", dir.folder()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("не подготовлен к выборам: выполните «urna-operator server init»"),
              std::string::npos)
        << run.err;
}

TEST_F(ServerTest, InitRefusesANewerSchemaAnotherEncodingAndAPasswordInTheString) {
    // Taken from the program's own version, so the number stays one too new when the schema moves
    // on.
    const std::string newer = std::to_string(server::kSchemaVersion + 1);
    // This changes the fixture's database, which belongs to this test alone.
    adminSql("UPDATE urna.schema_version SET version = " + newer);
    ProgramRun run = serverCommand({"init", testServer().adminConninfo(database())});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("новее этой программы (версия " + newer + ")"), std::string::npos)
        << run.err;

    testServer().adminSql("postgres", "CREATE DATABASE " + database() +
                                          "_latin ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' "
                                          "TEMPLATE template0");
    // The same refusal as from the psql script, but through the program, which answers with its
    // own code 1.
    run = serverCommand({"init", testServer().adminConninfo(database() + "_latin")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("не в кодировке UTF8"), std::string::npos) << run.err;

    run = serverCommand({"init", testServer().adminConninfo(database()) + " password=topsecret"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("не должна содержать пароль"), std::string::npos) << run.err;
    // The password was given on the command line, yet the message must not repeat it.
    EXPECT_EQ(run.err.find("topsecret"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace urna::test
