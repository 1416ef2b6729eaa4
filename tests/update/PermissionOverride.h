#pragma once

#include <cstdint>

namespace tramora::test {

// While it lives, the calling thread obeys file permissions even when it runs as the
// administrator, whose rights would otherwise let it write into a read-only folder.
class WithoutPermissionOverride final
{
public:
    WithoutPermissionOverride();
    ~WithoutPermissionOverride();
    WithoutPermissionOverride(const WithoutPermissionOverride &) = delete;
    WithoutPermissionOverride &operator=(const WithoutPermissionOverride &) = delete;

    // Whether a test can make a folder it owns refuse its own writes. Not under Wine: it
    // enforces no read-only folder, and the test cannot give up the rights of the host's
    // administrator it runs as.
    static bool foldersCanRefuseTheTest();

private:
    std::uint32_t m_effective[2] = {0, 0};
    bool m_saved = false;
};

} // namespace tramora::test
