/*
 * On Linux, clears three file-permission capabilities from the calling thread's effective set for
 * the life of a WithoutPermissionOverride, and restores the saved effective words when it is
 * destroyed. The Windows build does nothing and reports that folders cannot refuse the test.
 */
#include "PermissionOverride.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

namespace tramora::test {

WithoutPermissionOverride::WithoutPermissionOverride() = default;
WithoutPermissionOverride::~WithoutPermissionOverride() = default;

bool WithoutPermissionOverride::foldersCanRefuseTheTest()
{
    return false;
}

} // namespace tramora::test

#else

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tramora::test {

namespace {

bool readCapabilities(__user_cap_data_struct (&data)[2])
{
    // Capability version 3 uses two 32-bit data words, hence the two-element arrays. A pid of 0
    // means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool writeCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

WithoutPermissionOverride::WithoutPermissionOverride()
{
    __user_cap_data_struct data[2] = {};
    if (!readCapabilities(data))
        return;
    m_effective[0] = data[0].effective;
    m_effective[1] = data[1].effective;
    // Set only after a successful read, so the destructor never writes back words it did not save.
    m_saved = true;
    // CAP_TO_INDEX picks the word and CAP_TO_MASK the bit for each capability. Only the effective
    // set is changed and the permitted set is kept, which is what allows the destructor to raise
    // the bits again.
    data[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
    data[CAP_TO_INDEX(CAP_DAC_READ_SEARCH)].effective &= ~CAP_TO_MASK(CAP_DAC_READ_SEARCH);
    data[CAP_TO_INDEX(CAP_FOWNER)].effective &= ~CAP_TO_MASK(CAP_FOWNER);
    writeCapabilities(data);
}

WithoutPermissionOverride::~WithoutPermissionOverride()
{
    __user_cap_data_struct data[2] = {};
    // The sets are read again so that the permitted and inheritable words are current; only the
    // two effective words are replaced.
    if (!m_saved || !readCapabilities(data))
        return;
    data[0].effective = m_effective[0];
    data[1].effective = m_effective[1];
    writeCapabilities(data);
}

bool WithoutPermissionOverride::foldersCanRefuseTheTest()
{
    return true;
}

} // namespace tramora::test

#endif
