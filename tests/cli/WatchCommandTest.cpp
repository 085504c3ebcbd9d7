// voidpin-mark --watch beside an editor that saves the map: an answer after every save, the
// point file beside the map on a leak and taken away when it is sealed, and Ctrl+C ending it.
#ifndef _WIN32
#include "support/MapText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace voidpin {
namespace {

using testing::lightRoom;
using testing::readBytes;
using testing::ScratchFolder;

// A wait that holds ends at once; one that does not fails only after a loaded machine's time.
template <class Holds> bool waitFor(Holds holds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (holds())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return holds();
}

class WatchCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_map = m_folder.write("e1m1.map", lightRoom(true));
        m_out = m_folder.write("watch.out", ""); // there before the watch writes to it
        m_pid = ::fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            const int out = ::open(m_out.c_str(), O_WRONLY);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl(VOIDPIN_MARK_PATH, VOIDPIN_MARK_PATH, "--watch", "--game", "quake",
                    m_map.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    void TearDown() override {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // What the watch has printed, once it holds this.
    bool printed(const std::string& text) const {
        return waitFor([&] { return readBytes(m_out) == text; });
    }
    bool exists(const std::string& name) const {
        return ::access(m_folder.file(name).c_str(), F_OK) == 0;
    }
    // Saved as an editor that writes a new file and renames it over the map.
    void saveByRename(const std::string& text) const {
        const std::string fresh = m_folder.write("e1m1.map.new", text);
        ASSERT_EQ(std::rename(fresh.c_str(), m_map.c_str()), 0);
    }
    // Saved in place, in two writes a moment apart.
    void saveInPlace(const std::string& text) const {
        std::FILE* file = std::fopen(m_map.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size() / 2, file);
        std::fflush(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::fwrite(text.data() + text.size() / 2, 1, text.size() - text.size() / 2, file);
        std::fclose(file);
    }

    ScratchFolder m_folder;
    std::string m_map, m_out;
    pid_t m_pid = -1;
};

TEST_F(WatchCommandTest, AnswersAfterEverySaveAndLeavesThePointFileOnlyWhileTheMapLeaks) {
    const std::string sealed = "sealed\n";
    const std::string leak = "leaks 1\n128 256 64  0 256 0  256 256 128  1\n";
    ASSERT_TRUE(printed(sealed)) << readBytes(m_out);
    saveByRename(lightRoom(false));
    ASSERT_TRUE(printed(sealed + leak)) << readBytes(m_out);
    // ericw-tools qbsp's point file: from the light, through the missing wall, to the void.
    ASSERT_TRUE(waitFor([&] { return exists("e1m1.pts"); }));
    EXPECT_EQ(readBytes(m_folder.file("e1m1.pts")).substr(0, 11), "128 128 64\n");
    saveInPlace(lightRoom(true));
    ASSERT_TRUE(printed(sealed + leak + sealed)) << readBytes(m_out);
    EXPECT_TRUE(waitFor([&] { return !exists("e1m1.pts"); }));

    // Another program's trace is never taken away.
    saveByRename(lightRoom(false));
    ASSERT_TRUE(printed(sealed + leak + sealed + leak)) << readBytes(m_out);
    m_folder.write("e1m1.pts", "1 2 3\n");
    saveByRename(lightRoom(true));
    ASSERT_TRUE(printed(sealed + leak + sealed + leak + sealed)) << readBytes(m_out);
    EXPECT_EQ(readBytes(m_folder.file("e1m1.pts")), "1 2 3\n");

    // A map taken away is said so, and watched for again.
    ASSERT_EQ(std::remove(m_map.c_str()), 0);
    const std::string gone = "voidpin-mark: " + m_map + " is not there: watching for it\n";
    ASSERT_TRUE(printed(sealed + leak + sealed + leak + sealed + gone)) << readBytes(m_out);
    saveByRename(lightRoom(false));
    ASSERT_TRUE(printed(sealed + leak + sealed + leak + sealed + gone + leak)) << readBytes(m_out);

    // Ctrl+C ends it, with exit status 0.
    ASSERT_EQ(::kill(m_pid, SIGINT), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(m_pid, &status, 0), m_pid);
    m_pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace voidpin
#endif
