#pragma once

// Who the program runs as.
namespace ProcessUser
{

// Whether the process runs with the super-user's rights (effective user id 0).
bool RunsAsRoot();

} // namespace ProcessUser
