/*
 * Both names are cut to their first 15 characters; a shorter name comes back whole.
 */
#include "workspace/ComputerNames.h"

#include "platform/AccountNames.h"

namespace tramora {

namespace {

constexpr qsizetype nameCapacity = 15;

} // namespace

QString NomeComputador()
{
    return computerName().left(nameCapacity);
}

QString UserComputador()
{
    return userName().left(nameCapacity);
}

} // namespace tramora
