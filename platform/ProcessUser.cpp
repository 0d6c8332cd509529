#include "platform/ProcessUser.h"

#include <unistd.h>

namespace ProcessUser
{

bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace ProcessUser
