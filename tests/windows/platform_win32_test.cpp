// The Win32 side of the platform layer, run under Wine: ini files through the system's profile
// functions, module paths, loading libraries, the tick count, processors, the atomic exchange
// with yielding, and the adapter's dialog and bitmap resources.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <thread>
#include <vector>

#include "adapter/resources/logo.h"
#include "platform/dynamic_library.h"
#include "platform/ini_file.h"
#include "platform/module_path.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "tests/windows/windows_test_support.h"

namespace varnek::test {
namespace {

TEST(PlatformWin32, IniValuesBySectionAndKeyWithoutRegardToCase) {
    WindowsTempFolder folder;
    // LogFile stands in two sections with different values, so a lookup that ignored the section
    // would be caught. The spaces around the key and the value must be dropped, and the semicolon
    // inside Path belongs to the value although one at the start of a line opens a comment.
    folder.write("Engines.ini", "; comment\n[Other]\nLogFile=off\n[Varnek]\n logfile = On please \nEmpty=\n"
                                "[Tablebase]\nPath=C:\\tb;D:\\more\n");
    const std::string file = folder.file("Engines.ini");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Varnek", "LogFile", "On please"}, {"VARNEK", "LOGFILE", "On please"}, {"Other", "LogFile", "off"},
        {"Varnek", "Empty", ""},            {"Varnek", "Missing", "dflt"},      {"Tablebase", "Path", "C:\\tb;D:\\more"},
        {"Nothing", "LogFile", "dflt"},
    };
    // A key that is present but empty gives an empty text; the default is for a missing key or
    // section.
    for (const Case& c : cases)
        EXPECT_EQ(platform::readIniString(file, c.section, c.key, "dflt", 510), c.expected) << c.section << c.key;
    // The limit counts characters of the value without a terminator: 2 keeps "On" of "On please".
    EXPECT_EQ(platform::readIniString(file, "Varnek", "LogFile", "", 2), "On");
    // A file that does not exist gives the default, just as a missing key does.
    EXPECT_EQ(platform::readIniString(folder.file("none.ini"), "Varnek", "LogFile", "x", 510), "x");
}

TEST(PlatformWin32, IniFilesWithoutFolderLiveInTheWindowsFolder) {
    char windows[MAX_PATH + 1];
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(platform::iniFolder(), std::string(windows, length));
    // The process id keeps runs at the same time from sharing a file in the common Windows folder.
    const std::string name = "VarnekPlatformTest" + std::to_string(GetCurrentProcessId()) + ".ini";
    const std::string path = platform::iniFolder() + "\\" + name;
    // The unnamed stream is closed at the end of this statement, so the text is on disk before it
    // is read below.
    std::ofstream(path) << "[Tablebase]\nCacheSizeKB=2048\n";
    EXPECT_EQ(platform::readIniString(name, "Tablebase", "CacheSizeKB", "", 510), "2048");
    EXPECT_EQ(platform::readIniString(name, "Tablebase", "Path", "Tablebase", 510), "Tablebase");
    // No temporary folder cleans up here, so the file is deleted by hand.
    DeleteFileA(path.c_str());
}

// Needed only for its address, which lies inside this test program.
void markerFunction() {}

TEST(PlatformWin32, ModulePathOfThisProgram) {
    const std::string path = platform::modulePathOf(reinterpret_cast<const void*>(&markerFunction));
    EXPECT_EQ(platform::pathSeparator(), '\\');
    // Asserted first because substr throws when its start is past the end. For a path such as C:\x
    // the two characters from index 1 are the colon and the backslash.
    ASSERT_GT(path.size(), 3u);
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    EXPECT_TRUE(contains(lowerCase(path), "varnek_windows_tests.exe")) << path;
}

TEST(PlatformWin32, LibrariesLoadResolveAndUnload) {
    const std::string path = programFolder() + "engines\\Varnek.dll";
    platform::DynamicLibrary library;
    ASSERT_TRUE(library.open(path)) << library.error();
    void* version = library.symbol("VarnekGetVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(library.symbol("VarnekNoSuchFunction"), nullptr);
    // The path of the module holding an address of the library is the library's.
    EXPECT_EQ(lowerCase(platform::modulePathOf(version)), lowerCase(path));
    library.close();
    EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
    // A closed library answers null rather than an address into unloaded code; the pointer in
    // version is stale from close() on.
    EXPECT_EQ(library.symbol("VarnekGetVersion"), nullptr);

    platform::DynamicLibrary missing;
    EXPECT_FALSE(missing.open(programFolder() + "engines\\NoSuchLibrary.dll"));
    EXPECT_TRUE(contains(missing.error(), "NoSuchLibrary.dll")) << missing.error();
}

TEST(PlatformWin32, TickCountIsTheSystems) {
    const DWORD before = GetTickCount();
    const uint32_t ours = platform::tickCount();
    const DWORD after = GetTickCount();
    // Unsigned differences survive the wrap: with before 0xFFFFFFF0, ours 0x05 and after 0x10 they
    // are 21 and 32, so the check holds, where comparing ours with before directly would fail.
    EXPECT_LE(ours - before, after - before);  // between the two, also across a wrap
}

TEST(PlatformWin32, ProcessorsAsTheSystemCountsThem) {
    EXPECT_GE(platform::processorCount(), 1);
    // hardware_concurrency() may return 0 when the count is unknown; then only the lower bound
    // above is checked.
    if (const unsigned counted = std::thread::hardware_concurrency())
        EXPECT_EQ(platform::processorCount(), static_cast<int>(counted));
}

// Two threads count under a lock made of the atomic exchange and yielding, as the adapter's
// tablebase lock is; a lost update would show in the total.
TEST(PlatformWin32, AtomicExchangeGuardsASpinLock) {
    // 0 is free and 1 is held. The exchange returns the previous value, so 1 means that the other
    // thread has the lock and 0 that this one has just taken it.
    volatile int32_t lock = 0;
    int64_t counter = 0;
    constexpr int ROUNDS = 20000;
    auto work = [&] {
        for (int i = 0; i < ROUNDS; ++i) {
            while (platform::atomicExchange(&lock, 1) == 1) platform::yieldProcessor();
            // Reading and writing are separate steps so that a broken lock shows: if both threads
            // read 7, both write 8 and one count is lost.
            const int64_t seen = counter;
            if (i % 64 == 0) platform::yieldProcessor();  // give the other thread a chance to interfere
            counter = seen + 1;
            // Released only after the counter is written, since the counter itself is not atomic.
            platform::atomicExchange(&lock, 0);
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 2 * ROUNDS);
    // Both threads have left the lock at 0, so the exchange must return 0 and store 5.
    EXPECT_EQ(platform::atomicExchange(&lock, 5), 0);
    EXPECT_EQ(lock, 5);
}

// ---- The adapter's resources ----

class AdapterResources : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryA((programFolder() + "engines\\Varnek.eng").c_str());
        ASSERT_NE(module_, nullptr) << GetLastError();
        // An address inside the adapter, which the platform functions take to tell whose resources
        // are meant.
        inside_ = reinterpret_cast<const void*>(GetProcAddress(module_, "Eng1"));
        ASSERT_NE(inside_, nullptr);
    }
    // GoogleTest calls this even when SetUp failed, so module_ may be null.
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }
    // The bytes of a resource of the adapter.
    std::string resource(int id, LPCSTR type) const {
        // A missing resource gives an empty text, which the tests assert against. The bytes are
        // copied because the locked memory belongs to the module.
        HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
        if (!found) return {};
        const void* data = LockResource(LoadResource(module_, found));
        return data ? std::string(static_cast<const char*>(data), SizeofResource(module_, found)) : std::string();
    }
    // Dialog templates hold their text as UTF-16, low byte first, so "OK" becomes 4F 00 4B 00.
    // Adding a zero byte is right for ASCII only, and the terminator is left out so that the
    // result can be searched for.
    static std::string wide(const char* text) {
        std::string result;
        for (const char* c = text; *c; ++c) result += {*c, '\0'};
        return result;
    }

    HMODULE module_ = nullptr;
    const void* inside_ = nullptr;
};

TEST_F(AdapterResources, TheDialogIsTitledAndShowsItsText) {
    const std::string dialog = resource(adapter::INIT_DIALOG_RESOURCE, MAKEINTRESOURCEA(5));  // RT_DIALOG
    ASSERT_FALSE(dialog.empty());
    EXPECT_TRUE(contains(dialog, wide(adapter::INIT_DIALOG_CAPTION)));
    EXPECT_TRUE(contains(dialog, wide(adapter::INIT_DIALOG_TEXT)));

    // Shown without an owner as the adapter shows it while the tablebases are prepared.
    void* shown = platform::showModelessDialog(inside_, adapter::INIT_DIALOG_RESOURCE, adapter::INIT_DIALOG_CAPTION,
                                               adapter::INIT_DIALOG_TEXT);
    ASSERT_NE(shown, nullptr) << GetLastError();
    HWND window = static_cast<HWND>(shown);
    // Holds 63 characters and the terminator; a longer caption would be cut and the comparison
    // fail.
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, adapter::INIT_DIALOG_CAPTION);
    EXPECT_EQ(GetParent(window), nullptr);
    platform::closeDialog(shown);
    // The window must be destroyed, not merely hidden.
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(AdapterResources, TheLogoIsTheDrawnPicture) {
    const std::string bitmap = resource(adapter::LOGO_RESOURCE, MAKEINTRESOURCEA(2));  // RT_BITMAP
    ASSERT_GE(bitmap.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    // Copied out because a byte string promises no alignment for the header. A bitmap resource
    // starts with this header, without the file header of a .bmp file.
    std::memcpy(&header, bitmap.data(), sizeof header);
    EXPECT_EQ(header.biWidth, adapter::LOGO_WIDTH);
    EXPECT_EQ(header.biHeight, adapter::LOGO_HEIGHT);
    EXPECT_EQ(header.biBitCount, adapter::LOGO_BITS);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    const adapter::LogoImage& drawn = adapter::drawnLogo();
    // The exact size leaves no room for a colour table between header and pixels, and asserting it
    // first keeps memcmp within the resource.
    ASSERT_EQ(bitmap.size(), header.biSize + sizeof drawn.pixels);
    EXPECT_EQ(std::memcmp(bitmap.data() + header.biSize, drawn.pixels, sizeof drawn.pixels), 0);

    // And as a bitmap handle of the system.
    HBITMAP handle = static_cast<HBITMAP>(platform::loadBitmapResource(inside_, adapter::LOGO_RESOURCE));
    ASSERT_NE(handle, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectA(handle, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, adapter::LOGO_WIDTH);
    EXPECT_EQ(info.bmHeight, adapter::LOGO_HEIGHT);
    // The loaded handle belongs to the caller, who has to delete it.
    DeleteObject(handle);
}

}  // namespace
}  // namespace varnek::test
