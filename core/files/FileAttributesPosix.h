#pragma once

namespace voidpin {

// Gives `to` exactly the extended attributes of `from`, its access ACL among them, and takes
// away those `to` got from its folder (a default ACL). False when that cannot be done in full:
// a name space this user may not write, or a file system that keeps no such attributes.
bool copyAttributes(int from, int to);

} // namespace voidpin
