// Another program on the database, for the tests of waiting: opens the
// file named first, runs the statements given second (a transaction it
// leaves open: "BEGIN; SELECT ..." reads, "BEGIN IMMEDIATE; ..." writes),
// says "held" on standard output, keeps the file so for the milliseconds
// given third, or until its standard input is closed, then ends its
// transaction (rolled back) and exits.
#include <poll.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 3;
    sqlite3_busy_timeout(db, 10000);
    if (sqlite3_exec(db, argv[2], nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 4;
    }
    std::printf("held\n");
    std::fflush(stdout);
    // The test that started it may let the file go sooner.
    pollfd in{0, POLLIN, 0};
    poll(&in, 1, std::atoi(argv[3]));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
