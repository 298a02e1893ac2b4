#include "platform/os/ProcessTempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A child process that makes its temporary folder, leaves a file in it and
// then ends as the row says, or keeps running until it is killed.
enum class Ending { KilledHard, ExitsNormally, StillRunning };

struct Child {
    pid_t pid = -1;
    std::string folder;
};

Child startChild(Ending ending)
{
    int report[2];
    EXPECT_EQ(::pipe(report), 0);
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::close(report[0]);
        std::string folder = platform::os::processTempFolder();
        std::ofstream(folder + "/PMI000001.tmp") << "movie";
        folder += "\n";
        (void)!::write(report[1], folder.data(), folder.size());
        switch (ending) {
        case Ending::KilledHard:
            ::raise(SIGKILL);
            break;
        case Ending::ExitsNormally:
            std::exit(0);
        case Ending::StillRunning:
            for (;;)
                ::pause();
        }
        ::_exit(1);
    }
    ::close(report[1]);
    char buffer[512];
    ssize_t n = ::read(report[0], buffer, sizeof buffer);
    ::close(report[0]);
    if (n > 1)
        child.folder.assign(buffer, static_cast<size_t>(n - 1));
    if (ending != Ending::StillRunning) {
        int status = 0;
        ::waitpid(child.pid, &status, 0);
    }
    return child;
}

class ProcessTempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tempfolder-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_tmp = pattern;
        ::setenv("TMPDIR", m_tmp.c_str(), 1);
        m_root = m_tmp + "/atrium-" + std::to_string(::getuid());
    }
    void TearDown() override { fs::remove_all(m_tmp); }

    std::string m_tmp;
    std::string m_root;
};

}

TEST_F(ProcessTempFolder, EachProcessWritesIntoAFolderOfItsOwn)
{
    Child running = startChild(Ending::StillRunning);
    ASSERT_EQ(running.folder, m_root + "/" + std::to_string(running.pid));
    EXPECT_TRUE(fs::exists(running.folder + "/PMI000001.tmp"));
    EXPECT_EQ(fs::status(running.folder).permissions() & fs::perms::all, fs::perms::owner_all);
    ::kill(running.pid, SIGKILL);
    ::waitpid(running.pid, nullptr, 0);
}

TEST_F(ProcessTempFolder, AProcessThatEndsNormallyTakesItsFolderWithIt)
{
    Child child = startChild(Ending::ExitsNormally);
    ASSERT_FALSE(child.folder.empty());
    EXPECT_FALSE(fs::exists(child.folder));
}

TEST_F(ProcessTempFolder, TheNextStartRemovesWhatKilledProcessesLeftAndNothingElse)
{
    Child running = startChild(Ending::StillRunning);
    Child killed = startChild(Ending::KilledHard);
    ASSERT_TRUE(fs::exists(killed.folder + "/PMI000001.tmp"));

    // A new process sweeps on its first use of the folder.
    Child next = startChild(Ending::StillRunning);
    EXPECT_FALSE(fs::exists(killed.folder)) << "a killed program's movies stay in the temp folder";
    EXPECT_TRUE(fs::exists(running.folder + "/PMI000001.tmp")) << "a running program's movies were removed";
    EXPECT_TRUE(fs::exists(next.folder));

    for (Child* c : {&running, &next}) {
        ::kill(c->pid, SIGKILL);
        ::waitpid(c->pid, nullptr, 0);
    }
    // Both were killed: one sweep takes both folders.
    EXPECT_EQ(platform::os::removeDeadProcessFolders(m_root), 2);
    EXPECT_TRUE(fs::is_empty(m_root));
}

// A program caught between making its folder and holding its lock (another
// program's sweep can come just then): the folder stays while its owner runs.
TEST_F(ProcessTempFolder, AFolderWhoseRunningOwnerHoldsNoLockYetStays)
{
    const pid_t owner = ::fork();
    if (owner == 0) {
        for (;;)
            ::pause();
    }
    ASSERT_GT(owner, 0);
    const std::string folder = m_root + "/" + std::to_string(owner);
    fs::create_directories(folder);
    std::ofstream(folder + "/owner.lock.new") << "";

    EXPECT_EQ(platform::os::removeDeadProcessFolders(m_root), 0);
    EXPECT_TRUE(fs::exists(folder)) << "the folder of a program still starting was removed";

    // Killed before it took its lock: the next sweep takes the folder.
    ::kill(owner, SIGKILL);
    ::waitpid(owner, nullptr, 0);
    EXPECT_EQ(platform::os::removeDeadProcessFolders(m_root), 1);
    EXPECT_FALSE(fs::exists(folder));
}
