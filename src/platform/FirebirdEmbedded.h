#pragma once

// Process set-up for the embedded Firebird engine. The client library reads
// its configuration, message file and lock folder from the environment the
// first time it starts, so every program calls this before its first
// Firebird connection (connections through the engine do it themselves).

#include <QString>

namespace plat {

struct FirebirdEnvironment {
    QString configDir; // the folder FIREBIRD points at; empty when not found
    QString lockDir;   // the folder FIREBIRD_LOCK points at
};

// Points FIREBIRD at the "firebird" folder beside the program (shared-cache
// mode, so several programs can open one database file) and FIREBIRD_LOCK at
// a per-user folder the user can write, unless FIREBIRD_LOCK is already set
// to a writable folder. Runs once per process; later calls return the first
// result.
const FirebirdEnvironment& prepareFirebirdEmbedded();

// The embedded engine's administrator, the only user an embedded
// connection is made as.
inline constexpr const char* kFirebirdEmbeddedUser = "SYSDBA";

} // namespace plat
