// Brisel against a hostile or failing machine: a disk that fills up,
// links planted at its result files, and command lines in other encodings.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "checker/brisel.h"
#include "platform/ini.h"
#include "tests/checker/fixture.h"

namespace checkertest {
namespace {

using checker::runBrisel;

// Files cannot grow past `bytes` while it lives (a disk that fills up).
class WriteLimit {
public:
    explicit WriteLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~WriteLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

class Hardening : public Installation {};

TEST_F(Hardening, SettingsThatCannotBeWrittenStayWholeAndStopTheRun) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("5"));
    const QByteArray settings = rawFile(iniPath());
    int status = -1;
    {
        // The settings file grows by its SystemDB line: no room for it.
        WriteLimit full(static_cast<rlim_t>(settings.size()));
        status = runBrisel({commandLine()});
    }
    EXPECT_EQ(status, checker::kFailed);
    EXPECT_EQ(rawFile(iniPath()), settings);
    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_EQ(boxes_.last().prompt, QStringLiteral("No se pudo escribir el archivo ") + iniPath());
    EXPECT_EQ(boxes_.last().style, platform::vbCritical | platform::vbOKOnly);
    EXPECT_FALSE(QFile::exists(errPath()));
    EXPECT_FALSE(QFile::exists(txtPath()));
}

}  // namespace
}  // namespace checkertest
