// Stands for a program published by the central in the update tests. Asked for its version,
// it prints what UPDATE_CANDIDATE_VERSION holds (and with UPDATE_CANDIDATE_HANG set never
// ends); started otherwise, it leaves the file "started" beside itself, as a restarted
// program shows that it runs.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::filesystem::path ownPath()
{
#ifdef _WIN32
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
#else
    return std::filesystem::read_symlink("/proc/self/exe");
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        if (std::getenv("UPDATE_CANDIDATE_HANG"))
            std::this_thread::sleep_for(std::chrono::minutes(2));
        const char *version = std::getenv("UPDATE_CANDIDATE_VERSION");
        std::printf("%s\n", version ? version : "");
        return 0;
    }
    const std::filesystem::path self = ownPath();
    std::ofstream marker(self.parent_path() / "started", std::ios::binary);
    marker << self.filename().string() << ' ' << argc - 1 << '\n';
    return marker ? 0 : 1;
}
