/*
 * Tests for where a program keeps its data and finds its shipped files, each test deciding from a
 * bin folder and an optional command-line folder. The Layout fixture builds a temporary prefix
 * with bin and home, sets HOME to that home and unsets XDG_DATA_HOME, and ScopedEnv restores both
 * after each test. Calling Install adds share/vemo/ecrprog.chr, which is what makes
 * IsInstalledProgram true here.
 */
#include "TempFolder.h"

#include "startup/DataFolder.h"
#include "startup/InstallLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// An environment variable set (or unset) for one test, restored afterwards.
class ScopedEnv {
  public:
    // The old value is read before anything changes; when the variable was unset, old_ stays empty
    // and the destructor unsets it again.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Copying is forbidden so that each variable is restored exactly once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the caller's pointer is kept, so the name must outlive the object; every use here
    // passes a literal.
    const char* name_;
    std::optional<std::string> old_;
};

// A prefix with a bin/ folder, installed (with share/vemo) or not, and a home
// of its own.
class Layout : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(root.File("bin"));
        std::filesystem::create_directories(root.File("home"));
    }
    void Install() const { root.Write("share/vemo/ecrprog.chr", "01\r\n"); }
    std::string Bin() const { return root.File("bin/"); }

    TempFolder root;
    // Declared after root, so root exists when HOME is built from it, and HOME is restored before
    // root's folder goes away.
    ScopedEnv home{"HOME", root.File("home")};
    ScopedEnv xdg{"XDG_DATA_HOME", std::nullopt};
};

TEST_F(Layout, ABuildTreeKeepsShippedAndDataFilesBesideThePrograms) {
    EXPECT_FALSE(IsInstalledProgram(Bin()));
    const DataFolders folders = ResolveDataFolders(Bin(), "");
    ASSERT_EQ(folders.error, "");
    EXPECT_EQ(folders.data, Bin());
    EXPECT_EQ(folders.shipped, Bin());
}

TEST_F(Layout, AnInstalledProgramFindsShareVemoWithOrWithoutTheTrailingSlash) {
    Install();
    // The folder is given with a trailing slash, without one, and with a doubled one; the shipped
    // folder must come back ending in '/' each time.
    for (const std::string& dir : {Bin(), root.File("bin"), root.File("bin//")}) {
        EXPECT_TRUE(IsInstalledProgram(dir)) << dir;
        const std::string shipped = ShippedFolder(dir);
        EXPECT_TRUE(std::filesystem::equivalent(shipped, root.File("share/vemo")))
            << dir << " gave " << shipped;
        EXPECT_EQ(shipped.back(), '/') << dir;
    }
}

// The program folder of an installed program is writable here (a temporary
// prefix, as for root in /usr/bin): its data still goes to the user's folder.
TEST_F(Layout, AnInstalledProgramKeepsItsDataInTheUsersFolderEvenWhenBinIsWritable) {
    Install();
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // An absolute XDG_DATA_HOME gets vemo/ appended, while an unset or relative one falls back to
    // HOME/.local/share/vemo/.
    const Case cases[] = {
        {root.File("xdg"), root.File("xdg/vemo/")},
        {std::nullopt, root.File("home/.local/share/vemo/")},
        // A relative XDG_DATA_HOME is not to be used.
        {"relative/xdg", root.File("home/.local/share/vemo/")},
    };
    for (const Case& c : cases) {
        ScopedEnv xdgHome("XDG_DATA_HOME", c.xdg);
        const DataFolders folders = ResolveDataFolders(Bin(), "");
        ASSERT_EQ(folders.error, "") << c.expected;
        EXPECT_EQ(folders.data, c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << "created on first start";
        EXPECT_TRUE(std::filesystem::equivalent(folders.shipped, root.File("share/vemo")));
    }
    // Nothing is written into bin: the only entries at the top are bin, home, share and the xdg
    // folder from the first case.
    EXPECT_EQ(root.EntryCount(), 4u) << "nothing but bin, home, share and xdg";
}

TEST_F(Layout, TheFolderGivenOnTheCommandLineComesFirst) {
    Install();
    const DataFolders folders = ResolveDataFolders(Bin(), root.File("shop"));
    ASSERT_EQ(folders.error, "");
    EXPECT_EQ(folders.data, root.File("shop/"));
    // The shipped copy is used until a file of the same name appears in the data folder.
    EXPECT_EQ(DataFileOrShipped(folders, "ecrprog.chr"), folders.shipped + "ecrprog.chr");
    root.Write("shop/ecrprog.chr", "02\r\n");
    EXPECT_EQ(DataFileOrShipped(folders, "ecrprog.chr"), root.File("shop/ecrprog.chr"));
}

TEST_F(Layout, NoHomeAndNoXdgIsAnError) {
    Install();
    // With HOME also unset, no user folder can be formed, and the error points to the --data
    // option.
    ScopedEnv noHome("HOME", std::nullopt);
    const DataFolders folders = ResolveDataFolders(Bin(), "");
    EXPECT_EQ(folders.data, "");
    EXPECT_NE(folders.error.find("--data"), std::string::npos) << folders.error;
}

TEST_F(Layout, AReadOnlyPortableCopyKeepsItsDataInTheUsersFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    std::filesystem::permissions(Bin(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const DataFolders folders = ResolveDataFolders(Bin(), "");
    // Write permission comes back straight after the call, before any check, so the temporary
    // folder can be cleaned even when a check fails.
    std::filesystem::permissions(Bin(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(folders.data, root.File("home/.local/share/vemo/"));
    EXPECT_EQ(folders.shipped, Bin());
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
    // Expects the folder of the running test binary, ending in '/'.
    const std::string dir = ProgramFolder(nullptr);
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(dir + "startup_unit_tests")) << dir;
}

} // namespace
