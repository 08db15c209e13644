#pragma once

namespace ledravine::sandbox {

class Database;

// Creates the tables, indexes and triggers that are missing; leaves existing
// data alone, so the same database opens again after a restart.
void ensureSchema(Database& db);

// True when the database holds no account yet: a seed may fill it.
bool isUnseeded(Database& db);

}  // namespace ledravine::sandbox
