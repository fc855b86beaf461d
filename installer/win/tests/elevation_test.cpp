// The start of the installer: which command lines run the wizard and which relaunch the
// program elevated, and exactly what is handed to the shell.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "installer/win/elevation.h"

namespace {

// What one start did. The exit code begins at -1, a value start_installer does not return, so it
// cannot be mistaken for a result.
struct outcome {
    int exit_code = -1;
    bool wizard_ran = false;
    std::optional<installer::shell_launch> launched;
};

outcome start(const std::wstring& command_line, const std::wstring& own_path = L"C:\\Downloads\\kdinstaller.exe",
              bool shell_accepts = true) {
    outcome o;
    // Both callbacks only record into o, so no program is started and no wizard opens. They may
    // hold o by reference because start_installer calls them before it returns.
    o.exit_code = installer::start_installer(
        command_line, own_path,
        [&](const installer::shell_launch& launch) {
            o.launched = launch;
            return shell_accepts;
        },
        [&] { o.wizard_ran = true; });
    return o;
}

TEST(Elevation, TheMarkerRunsTheWizardAnythingElseRelaunches) {
    // The marker is searched for as plain text: x/UACy holds it and runs the wizard, while /uac
    // differs in case and /UA is too short.
    const struct {
        const wchar_t* command_line;
        bool wizard;
    } cases[] = {
        {L"", false}, {L"/uac", false}, {L"/UAC", true}, {L"x/UACy", true}, {L"/UA", false}, {L"--quiet /UAC", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "command line \""
                                        << std::string(c.command_line, c.command_line + wcslen(c.command_line))
                                        << "\"");
        const outcome o = start(c.command_line);
        EXPECT_EQ(o.exit_code, 0);
        EXPECT_EQ(o.wizard_ran, c.wizard);
        // Exactly one of the two paths is taken: a launch is recorded if and only if the wizard
        // did not run.
        ASSERT_EQ(o.launched.has_value(), !c.wizard);
        if (o.launched) {
            EXPECT_EQ(o.launched->verb, L"runas");
            EXPECT_EQ(o.launched->file, L"C:\\Downloads\\kdinstaller.exe");
            EXPECT_EQ(o.launched->parameters, L"/UAC");
            EXPECT_EQ(o.launched->show_command, 10);  // SW_SHOWDEFAULT
        }
    }
}

TEST(Elevation, ADeclinedOrImpossibleRelaunchEndsWithOne) {
    const outcome declined = start(L"", L"C:\\Downloads\\kdinstaller.exe", false);
    EXPECT_EQ(declined.exit_code, 1);
    // Here the launch was attempted and refused, unlike the case below, where the launcher is not
    // even called.
    EXPECT_TRUE(declined.launched.has_value());
    EXPECT_FALSE(declined.wizard_ran);

    // An own path that did not fit is never launched in its cut form.
    const outcome no_path = start(L"", L"");
    EXPECT_EQ(no_path.exit_code, 1);
    EXPECT_FALSE(no_path.launched.has_value());
    EXPECT_FALSE(no_path.wizard_ran);
}

TEST(Elevation, OwnPathIsThisProgram) {
    const std::wstring path = installer::own_program_path();
    ASSERT_FALSE(path.empty());
    // Holds only while the test executable carries this name.
    EXPECT_NE(path.find(L"kdinstaller_start_tests"), std::wstring::npos);
}

}  // namespace
