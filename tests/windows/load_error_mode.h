// Makes a module that cannot be loaded (or a DLL it needs that is missing) a plain failure of the
// load call on Windows, instead of a system dialog that nobody sees under wine and that would
// stall the check. Does nothing elsewhere.
#pragma once

namespace wincheck {

void FailModuleLoadsWithoutDialogs();

}  // namespace wincheck
