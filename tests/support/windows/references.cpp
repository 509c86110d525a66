// Golden texts, reference images and artefacts of the window tests.
#include "tests/support/windows/references.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/windows/capture.h"
#include "tests/support/windows/clipped.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/dump.h"

namespace ks::test {

namespace {

// Renewal needs the exact value 1; with the variable unset, empty or 0 the tests compare as usual.
bool Renewing() {
    const char* value = std::getenv("KS_RENEW_WINDOW_REFERENCES");
    return value != nullptr && std::string_view(value) == "1";
}

// The source tree as a Windows path: Wine's drive Z: is the host's root.
std::string SourcePath(std::string_view relative) {
    // A root of /src/ks becomes Z:/src/ks; one that does not begin with a slash is left as it is.
    std::string root = KS_SOURCE_DIR;
    if (!root.empty() && root[0] == '/') {
        root = "Z:" + root;
    }
    return root + "/" + std::string(relative);
}

// Area gui, name main and extension .png give tests/gui/references/main.png below the source root.
std::string ReferencePath(std::string_view area, std::string_view name,
                          std::string_view extension) {
    return SourcePath("tests/" + std::string(area) + "/references/" + std::string(name) +
                      std::string(extension));
}

// Binary mode keeps line ends as stored, since golden texts are compared byte for byte. False
// means the file could not be opened, and `bytes` is left untouched.
bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

bool WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// GetTempPathA gives a path that ends in a backslash, so the directory name follows directly.
// CreateDirectoryA fails when the directory is already there, which is the usual case after the
// first shot, so its result is not looked at.
std::string ArtefactPath(std::string_view area, std::string_view name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string dir = std::string(temp) + "window-shots";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "\\" + std::string(area) + "-" + std::string(name) + ".png";
}

::testing::AssertionResult Renewed(const std::string& path, std::string_view bytes) {
    // Makes just the last directory, references; the area's own directory must exist. The path is
    // cut at a forward slash, the separator that ReferencePath puts before the name.
    CreateDirectoryA(path.substr(0, path.find_last_of('/')).c_str(), nullptr);
    if (!WriteFile(path, bytes)) {
        return ::testing::AssertionFailure() << "cannot write " << path;
    }
    return ::testing::AssertionSuccess() << "renewed " << path;
}

}  // namespace

::testing::AssertionResult MatchesGolden(const std::string& dump, std::string_view area,
                                         std::string_view name) {
    const std::string path = ReferencePath(area, name, ".txt");
    // While renewing, the dump replaces the golden text and nothing is compared.
    if (Renewing()) {
        return Renewed(path, dump);
    }
    std::string golden;
    if (!ReadFile(path, golden)) {
        return ::testing::AssertionFailure()
               << "no golden text " << path
               << " (renew with scripts/renew-window-references); the window:\n"
               << dump;
    }
    if (golden != dump) {
        return ::testing::AssertionFailure()
               << "the window differs from " << path << "\nexpected:\n"
               << golden << "actual:\n"
               << dump;
    }
    return ::testing::AssertionSuccess();
}

namespace {

// The image written as an artefact; a failure when nothing is drawn.
::testing::AssertionResult Kept(const Image& image, const std::string& png,
                                const std::string& artefact) {
    // Written before the check, so that a failure leaves the picture to look at; a failed write
    // does not change the outcome.
    WriteFile(artefact, png);
    if (image.width == 0 || image.Colours() < 2) {
        return ::testing::AssertionFailure() << "nothing is drawn (" << artefact << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult KeepShot(HWND window, std::string_view area, std::string_view name) {
    // Compares with no reference: it passes when the capture has at least two colours.
    const Image image = CaptureWindow(window);
    return Kept(image, EncodePng(image), ArtefactPath(area, name));
}

::testing::AssertionResult MatchesReference(const Image& image, std::string_view area,
                                            std::string_view name, Tolerance tolerance) {
    const std::string png = EncodePng(image);
    const std::string artefact = ArtefactPath(area, name);
    // The test for an empty picture comes before renewal, so a blank capture never replaces a
    // reference.
    if (::testing::AssertionResult kept = Kept(image, png, artefact); !kept) {
        return kept;
    }
    const std::string path = ReferencePath(area, name, ".png");
    if (Renewing()) {
        return Renewed(path, png);
    }
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        return ::testing::AssertionFailure()
               << "no reference image " << path
               << " (renew with scripts/renew-window-references); the capture: " << artefact;
    }
    std::string error;
    // A reference that cannot be decoded is reported with the decoder's reason, apart from a real
    // difference.
    const auto reference = DecodePng(bytes, &error);
    if (!reference) {
        return ::testing::AssertionFailure() << path << ": " << error;
    }
    // The channel limit decides here which pixels count, the share in Within how many may.
    const Difference difference = Compare(image, *reference, tolerance.channel);
    if (!difference.Within(tolerance)) {
        return ::testing::AssertionFailure()
               << "the image differs from " << path << ": " << difference.Describe()
               << "; the capture: " << artefact;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WindowMatchesReference(HWND window, std::string_view area,
                                                  std::string_view name, Tolerance tolerance,
                                                  std::chrono::milliseconds bound) {
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // Captures again until one matches or `bound` passes. The wait's own answer is dropped because
    // `result` holds that of the last try; the artefact is overwritten by each try as well. While
    // renewing, the first capture with something drawn that can be written ends the wait.
    static_cast<void>(WaitUntil(
        [&] {
            result = MatchesReference(CaptureWindow(window), area, name, tolerance);
            return static_cast<bool>(result);
        },
        bound));
    return result;
}

// The checks run on after a failure, so one run reports structure, picture and clipped texts
// together. The dump is taken through TakeSettled, while the picture has its own retries in
// WindowMatchesReference.
void ExpectWindowMatches(HWND window, std::string_view area, std::string_view name,
                         Tolerance tolerance) {
    // A child resized by a posted message shows a scroll bar until then, and
    // a control may set its scroll bars as it paints: pending paints are done
    // before each take (for a window of this thread, nothing else would do
    // them between two takes).
    EXPECT_TRUE(MatchesGolden(TakeSettled(window,
                                          [&] {
                                              // Without RDW_INVALIDATE this paints just what is
                                              // already pending, children included, and marks
                                              // nothing new for drawing.
                                              RedrawWindow(window, nullptr, nullptr,
                                                           RDW_UPDATENOW | RDW_ALLCHILDREN);
                                              return DumpWindowTree(window);
                                          }),
                              area, name));
    EXPECT_TRUE(WindowMatchesReference(window, area, name, tolerance));
    for (const std::string& clipped : ClippedTexts(window)) {
        ADD_FAILURE() << name << ": clipped text " << clipped;
    }
}

}  // namespace ks::test
