// aesim: loads the plug-in in a simulated host and runs a script of steps against it.
//   aesim [--plugin PATH] PROJECT.json STEPS.txt
// The plug-in defaults to Quorix.aex beside aesim.exe. Prints a transcript; exits 0 when the
// plug-in loaded and every suite it acquired was released, 1 otherwise, 2 for bad arguments.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/aesim/install_layout.h"
#include "tools/aesim/project_file.h"
#include "tools/aesim/step_script.h"
#include "tools/aesim/text.h"

namespace {

std::filesystem::path own_path() {
    // The buffer holds 1040 characters (MAX_PATH is 260), so an executable path well beyond
    // MAX_PATH still comes back whole.
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    return std::filesystem::path(self);
}

std::wstring default_plugin_path() { return (own_path().parent_path() / L"Quorix.aex").wstring(); }

// Binary mode hands the bytes on as they lie in the file, "\r\n" included. Only a failure to open
// answers false; an empty file is read as an empty string.
bool read_text(const std::wstring& path, std::string& out) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int usage() {
    std::cerr << "usage: aesim [--plugin PATH] PROJECT.json STEPS.txt\n";
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring plugin = default_plugin_path();
    std::wstring project_path, steps_path;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        // The test on i + 1 keeps argv[++i] inside the array. Other arguments fill the project
        // path first, then the steps path, and a third one is a usage error.
        if (arg == L"--plugin" && i + 1 < argc)
            plugin = argv[++i];
        else if (project_path.empty())
            project_path = arg;
        else if (steps_path.empty())
            steps_path = arg;
        else
            return usage();
    }
    if (project_path.empty() || steps_path.empty()) return usage();

    std::string error;
    auto config = aesim::read_project_file(project_path, error);
    if (!config) {
        std::cerr << "aesim: " << aesim::to_utf8(project_path) << ": " << error << '\n';
        return 2;
    }
    std::string script;
    if (!read_text(steps_path, script)) {
        std::cerr << "aesim: cannot read " << aesim::to_utf8(steps_path) << '\n';
        return 2;
    }
    auto steps = aesim::parse_steps(script, error);
    if (!steps) {
        std::cerr << "aesim: " << aesim::to_utf8(steps_path) << ": " << error << '\n';
        return 2;
    }

    std::cout << "aesim: host " << config->major_version << "." << config->minor_version << ", plug-in id "
              << config->plugin_id << ", project "
              << (config->has_project ? "\"" + config->project_name + "\"" : std::string("(none)"))
              << (config->suppress_interactive_ui ? ", no user interface" : "") << ", names in code page "
              << aesim::system_code_page() << '\n';
    // aesim's own executable takes the place of the host's, so the host presets land in "Presets"
    // beside aesim.exe.
    aesim::lay_out_presets(*config, own_path(), aesim::documents_folder(), std::cout);
    int status = 0;
    {
        // The inner scope ends the host's life before wmain returns; status is declared outside it
        // to outlive the host.
        aesim::host h(*config);
        // The script's opening comments say what the run is about: they come before the load.
        std::size_t opening = 0;
        while (opening < steps->size() && (*steps)[opening].what == aesim::step::kind::comment) ++opening;
        // With two comments and then a click, opening is 2: the comments run here, before the
        // load, and the erase below leaves the click as the first step, so no step runs twice.
        aesim::run_steps(h, std::vector<aesim::step>(steps->begin(), steps->begin() + opening), std::cout);
        steps->erase(steps->begin(), steps->begin() + opening);
        std::cout << "> load " << aesim::to_utf8(std::filesystem::path(plugin).filename().wstring()) << '\n';
        const bool loaded = h.load(plugin);
        aesim::write_records(h, 0, std::cout);
        // A failed load skips the script but still reaches the closing summary line.
        if (!loaded) {
            status = 1;
        } else {
            aesim::run_steps(h, *steps, std::cout);
            // Quits only if the script's own steps have left the plug-in loaded.
            if (h.loaded()) {
                std::cout << "> quit (end of script)\n";
                // Taken before quitting so that only the records quit adds are written: with 40
                // records so far, writing starts at index 40.
                const std::size_t from = h.log().size();
                h.quit();
                aesim::write_records(h, from, std::cout);
            }
            // Asked after quit, so suites the plug-in releases while quitting do not count against
            // it.
            if (!h.unreleased().empty()) status = 1;
        }
        std::cout << "aesim: " << h.boxes().size() << " message box(es), "
                  << (h.unreleased().empty() ? "every suite released" : "suites left acquired") << '\n';
    }
    return status;
}
