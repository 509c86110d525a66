// The logon dialogs on real windows: the dialog the attributes ask for
// appears over the caller's window with its controls filled from the
// attributes; what the user enters, and OK or Cancel, decide the completed
// string. A second thread plays the user and keeps a screenshot of each
// dialog beside the test's files.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/base/tempfile.h"
#include "lib/brisant/client.h"
#include "lib/brisant/logon/logonwindows.h"
#include "lib/dbc/msgqueue.h"
#include "tests/support/queue_records.h"

namespace {

constexpr int kUserId = 5010;
constexpr int kPassword = 5011;
constexpr int kEnvironment = 3007;
constexpr int kHelp = 4000;

struct QueueDeleter {
    void operator()(void* queue) const { DBCDestroyMsgQueueS(queue); }
};
using Queue = std::unique_ptr<void, QueueDeleter>;

// A plain top-level window that owns the dialogs.
struct OwnerWindow {
    OwnerWindow() {
        window = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                 400, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~OwnerWindow() { DestroyWindow(window); }
    HWND window;
};

std::string Text(HWND window) {
    char text[256] = {};
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// The dialog owned by `owner`, once it shows.
HWND WaitForDialog(HWND owner) {
    for (int i = 0; i < 1000; ++i) {
        std::pair<HWND, HWND> wanted{owner, nullptr};
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                auto* w = reinterpret_cast<std::pair<HWND, HWND>*>(param);
                char name[16] = {};
                GetClassNameA(window, name, sizeof name);
                if (std::string(name) == "#32770" && GetWindow(window, GW_OWNER) == w->first &&
                    IsWindowVisible(window)) {
                    w->second = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&wanted));
        if (wanted.second != nullptr) {
            return wanted.second;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

// The dialog's image as the screen shows it, once painted, kept as a bitmap
// file; the number of distinct colours in it.
std::size_t Screenshot(HWND dialog, const std::string& file) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RECT rect{};
    GetWindowRect(dialog, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return 0;
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    std::set<std::uint32_t> colours(pixels, pixels + static_cast<std::size_t>(width) * height);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + static_cast<DWORD>(width * height * 4);
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(&header, sizeof header, 1, out);
        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
        std::fwrite(bits, 4, static_cast<std::size_t>(width) * height, out);
        std::fclose(out);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return colours.size();
}

struct Seen {
    bool user = false, password = false, environment = false, help = false;
    std::string user_text, password_text, environment_text;
    std::size_t colours = 0;
};

// Runs `prompt` on this thread (the dialog's modal loop) while a second
// thread finds the dialog, records what it shows, plays `user` on it and
// ends it with `button`.
Seen PlayDialog(HWND owner, const std::string& shot, const std::function<void(HWND)>& user,
                int button, const std::function<void()>& prompt) {
    Seen seen;
    std::thread player([&] {
        HWND dialog = WaitForDialog(owner);
        if (dialog == nullptr) {
            return;
        }
        seen.user = GetDlgItem(dialog, kUserId) != nullptr;
        seen.password = GetDlgItem(dialog, kPassword) != nullptr;
        seen.environment = GetDlgItem(dialog, kEnvironment) != nullptr;
        seen.help = GetDlgItem(dialog, kHelp) != nullptr;
        if (seen.user) {
            seen.user_text = Text(GetDlgItem(dialog, kUserId));
            seen.password_text = Text(GetDlgItem(dialog, kPassword));
        }
        if (seen.environment) {
            HWND list = GetDlgItem(dialog, kEnvironment);
            const LRESULT item = SendMessageA(list, CB_GETCURSEL, 0, 0);
            char text[256] = {};
            if (item != CB_ERR) {
                SendMessageA(list, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
            }
            seen.environment_text = text;
        }
        seen.colours = Screenshot(dialog, shot);
        user(dialog);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
    prompt();
    player.join();
    return seen;
}

// Screenshots go to the system's temporary directory, where a person
// looking into a failure finds them.
std::string ShotPath(const std::string& name) {
    char dir[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + "kestrum-logon-" + name + ".bmp";
}

void Type(HWND dialog, int id, const char* text) {
    SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

struct PromptCase {
    const char* name;
    const char* attributes;
    bool user, environment;  // the controls the dialog must have
    const char* shown_user;  // what the user-id field shows first
    std::function<void(HWND)> play;
    int button;
    DBCRETURN code;
    const char* output;  // null: the output stays untouched
};

TEST(LogonDialog, ShowsTheDialogTheAttributesAskForAndTakesWhatTheUserEnters) {
    OwnerWindow owner;
    ASSERT_NE(owner.window, nullptr);
    const PromptCase cases[] = {
        {"logon", "Protected=Yes;PromptEnvironment=Yes;UID=joe;Environment=E1", true, true, "joe",
         [](HWND d) { Type(d, kPassword, "pw"); }, IDOK, DBC_SUCCESS,
         "UID=joe;PWD=pw;Variables={};Environment=E1;Protected=Yes;PromptEnvironment=Yes"},
        // A server location gets the stored form, even of a password that
        // the user typed in that form's shape.
        {"user", "Location=SRV;Protected=Yes;UID=ADMIN", true, false, "ADMIN",
         [](HWND d) { Type(d, kPassword, "s3cret"); }, IDOK, DBC_SUCCESS,
         "UID=ADMIN;PWD=223883DD76960E77;Variables={};Environment=;Protected=Yes;Location=SRV"},
        {"typed-form", "Location=SRV;Protected=Yes;UID=ADMIN", true, false, "ADMIN",
         [](HWND d) { Type(d, kPassword, "00112233"); }, IDOK, DBC_SUCCESS, nullptr},
        {"environment", "PromptEnvironment=Yes", false, true, "",
         [](HWND d) {
             HWND list = GetDlgItem(d, kEnvironment);
             SendMessageA(list, CB_SETCURSEL, 0, 0);  // "<no environment>"
         },
         IDOK, DBC_SUCCESS,
         "UID=;PWD=;Variables={};Environment=;Protected=No;PromptEnvironment=Yes"},
        {"cancel", "Protected=Yes;UID=joe", true, false, "joe", [](HWND) {}, IDCANCEL, DBC_NO_DATA,
         nullptr},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        Queue queue(DBCCreateMsgQueueS(nullptr));
        KSTCHAR_T out[512] = "untouched";
        DBCRETURN code = DBC_ERROR;
        const Seen seen = PlayDialog(owner.window, ShotPath(c.name), c.play, c.button, [&] {
            code =
                BNLogonPromptS(queue.get(), owner.window, c.attributes, DBC_NTS, out, sizeof out);
        });
        EXPECT_EQ(seen.user, c.user);
        EXPECT_EQ(seen.password, c.user);
        EXPECT_EQ(seen.environment, c.environment);
        EXPECT_TRUE(seen.help);
        EXPECT_EQ(seen.user_text, c.shown_user);
        EXPECT_GT(seen.colours, 2u) << "the dialog is drawn";
        EXPECT_EQ(code, c.code);
        if (c.output != nullptr) {
            EXPECT_STREQ(out, c.output);
        } else if (c.code == DBC_SUCCESS) {
            // Typed in the stored form's shape, still encoded.
            EXPECT_EQ(std::string(out).find("PWD=00112233;"), std::string::npos) << out;
        } else {
            EXPECT_STREQ(out, "untouched");
        }
        if (c.environment && std::string(c.name) == "logon") {
            EXPECT_EQ(seen.environment_text, "E1") << "an unknown environment is added";
        }
    }
}

TEST(LogonDialog, WithoutTheResourceLibraryTheLogonFailsWithTheSystemsReason) {
    OwnerWindow owner;
    BNSetResourceLibraryS("no-such-library.dll");
    Queue queue(DBCCreateMsgQueueS(nullptr));
    KSTCHAR_T out[256] = "untouched";
    EXPECT_EQ(BNLogonPromptS(queue.get(), owner.window, "Protected=Yes", DBC_NTS, out, sizeof out),
              DBC_ERROR);
    const auto records = ks::test::DrainQueue(queue.get());
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].state, "HY000");
    EXPECT_EQ(records[0].text.rfind("Windows Error: ", 0), 0u) << records[0].text;
    EXPECT_STREQ(out, "untouched");
    BNSetResourceLibraryS(nullptr);
}

TEST(LogonDialog, ARefusedLogonAsksAgainUntilTheRightPasswordIsGiven) {
    OwnerWindow owner;
    ks::os::ScopedTempDirectory dir("logondialog");
    const std::string base = "FileType=Temp;Layout=Version5;Qualifier=" + dir.path();
    Queue queue(DBCCreateMsgQueueS(nullptr));
    DBCHANDLE made = BNLogonS(queue.get(), nullptr, (base + ";Protected=Yes;UID=A;PWD=pw").c_str(),
                              DBC_NTS, nullptr, 0, 0);
    ASSERT_NE(made, nullptr);
    BNDisconnectS(queue.get(), made);

    KSTCHAR_T out[512] = {};
    DBCHANDLE handle = nullptr;
    const Seen seen = PlayDialog(
        owner.window, ShotPath("refused"), [](HWND d) { Type(d, kPassword, "pw"); }, IDOK,
        [&] {
            handle =
                BNLogonS(queue.get(), owner.window, (base + ";Protected=Yes;UID=A;PWD=bad").c_str(),
                         DBC_NTS, out, sizeof out, 0);
        });
    EXPECT_TRUE(seen.user) << "the user dialog asked again";
    EXPECT_EQ(seen.user_text, "A");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(std::string(out), "UID=A;PWD=pw;Variables={};Environment=;Protected=Yes;" + base);
    BNDisconnectS(queue.get(), handle);

    // Cancelled on the second try: no location, code 100.
    const Seen cancelled = PlayDialog(
        owner.window, ShotPath("refused-cancel"), [](HWND) {}, IDCANCEL,
        [&] {
            handle =
                BNLogonS(queue.get(), owner.window, (base + ";Protected=Yes;UID=A;PWD=bad").c_str(),
                         DBC_NTS, out, sizeof out, 0);
        });
    EXPECT_TRUE(cancelled.user);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue.get()), DBC_NO_DATA);
}

}  // namespace
