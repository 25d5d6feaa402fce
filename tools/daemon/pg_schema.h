// The daemon's tables in PostgreSQL, made and brought up to date by the daemon itself: the
// schema "revovu" holds a version table, and each migration runs in one transaction under a
// lock, so daemons that start together migrate once.
#pragma once

#include <string>

#include "pg_connection.h"

namespace revovu::daemon {

// The version this daemon works with.
int SchemaVersion();

// Brings the schema to SchemaVersion(); false with the reason in error (a database of a newer
// version is refused: its daemon knows columns this one does not).
bool MigrateSchema(PgConnection& connection, std::string& error);

}  // namespace revovu::daemon
