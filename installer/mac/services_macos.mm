// The macOS bodies of the application finder and the privileged runner: Launch Services and
// Security Authorization Services. Built with Apple's compiler only (manual reference counting).

#import <ApplicationServices/ApplicationServices.h>
#import <Foundation/Foundation.h>
#include <Security/Authorization.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

#include "installer/mac/services.h"
#include "kdsdk/cocoa/objc_support.h"

namespace installer::detail {

namespace {

using kdsdk::cocoa::autorelease_scope;
using kdsdk::cocoa::to_ns_string;
using kdsdk::cocoa::to_utf8;

class launch_services_finder : public application_finder {
public:
    std::vector<kdsdk::file_path> applications_opening(const kdsdk::file_path& document) override {
        autorelease_scope pool;
        std::vector<kdsdk::file_path> found;
        NSURL* url = [NSURL fileURLWithPath:to_ns_string(document.to_string())];
        CFArrayRef applications = LSCopyApplicationURLsForURL(reinterpret_cast<CFURLRef>(url), kLSRolesAll);
        if (!applications) return found;
        const CFIndex count = CFArrayGetCount(applications);
        for (CFIndex i = 0; i < count; ++i) {
            NSURL* application = reinterpret_cast<NSURL*>(const_cast<void*>(CFArrayGetValueAtIndex(applications, i)));
            if (NSString* path = [application path]) found.push_back(kdsdk::file_path::from_native(to_utf8(path)));
        }
        CFRelease(applications);
        return found;
    }
};

class authorization_session : public privileged_session {
public:
    explicit authorization_session(AuthorizationRef reference) : reference_(reference) {}
    ~authorization_session() override { AuthorizationFree(reference_, kAuthorizationFlagDestroyRights); }
    authorization_session(const authorization_session&) = delete;
    authorization_session& operator=(const authorization_session&) = delete;

    int run(const std::string& tool, const std::vector<std::string>& arguments) override {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        FILE* pipe = nullptr;
        // The one call that runs a tool as root under these rights; no replacement exists
        // short of a privileged helper.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
        const OSStatus started = AuthorizationExecuteWithPrivileges(reference_, tool.c_str(),
                                                                    kAuthorizationFlagDefaults, argv.data(), &pipe);
#pragma clang diagnostic pop
        if (started != errAuthorizationSuccess) return -1;
        // The tool's output ends when it does; the child is then reaped for its exit status
        // (the installer starts no other child processes).
        if (pipe) {
            char buffer[256];
            while (std::fread(buffer, 1, sizeof buffer, pipe) > 0) {
            }
            std::fclose(pipe);
        }
        int status = 0;
        pid_t ended;
        do {
            ended = wait(&status);
        } while (ended < 0 && errno == EINTR);
        if (ended < 0 || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    entry_kind inspect(const std::string& path) override {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) return errno == ENOENT ? entry_kind::missing : entry_kind::other;
        if (S_ISLNK(info.st_mode)) return entry_kind::link;
        if (S_ISDIR(info.st_mode)) return entry_kind::directory;
        return S_ISREG(info.st_mode) ? entry_kind::file : entry_kind::other;
    }

private:
    AuthorizationRef reference_;
};

class authorization_runner : public privileged_runner {
public:
    std::unique_ptr<privileged_session> authorize() override {
        AuthorizationRef reference = nullptr;
        if (AuthorizationCreate(nullptr, kAuthorizationEmptyEnvironment, kAuthorizationFlagDefaults, &reference) !=
            errAuthorizationSuccess)
            return nullptr;
        AuthorizationItem right = {"system.privilege.admin", 0, nullptr, 0};
        AuthorizationRights rights = {1, &right};
        const AuthorizationFlags flags =
            kAuthorizationFlagInteractionAllowed | kAuthorizationFlagExtendRights | kAuthorizationFlagPreAuthorize;
        if (AuthorizationCopyRights(reference, &rights, kAuthorizationEmptyEnvironment, flags, nullptr) !=
            errAuthorizationSuccess) {
            AuthorizationFree(reference, kAuthorizationFlagDestroyRights);
            return nullptr;
        }
        return std::make_unique<authorization_session>(reference);
    }
};

}  // namespace

kdsdk::file_path main_bundle_folder() {
    autorelease_scope pool;
    NSString* path = [[NSBundle mainBundle] bundlePath];
    return path ? kdsdk::file_path::from_native(to_utf8(path)) : kdsdk::file_path();
}

std::unique_ptr<application_finder> make_system_application_finder() {
    return std::make_unique<launch_services_finder>();
}

std::unique_ptr<privileged_runner> make_system_privileged_runner() { return std::make_unique<authorization_runner>(); }

}  // namespace installer::detail
