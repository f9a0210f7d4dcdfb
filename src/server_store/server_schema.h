// The shared election's schema on the server and the roles that may use it.
//
// Everything lives in the schema "urna", owned by the role urna_owner, which cannot log in. The
// kiosks sign in as login roles in the group urna_kiosk, which may only call the functions that
// check in a name (which gives the ballot), count one vote of that ballot for each post, end the
// ballot, and read lists, counts and the lists' version; no table is open to them; while the polls
// are open the counts read as none to them. Operators sign in as their own
// login roles in the group urna_operator, which may also store lists (zeroing their counts), open
// and close the polls, start a new election and read the status, and list and end the kiosks'
// sessions. Every function runs as the owner (SECURITY DEFINER) with a fixed search_path. Of the
// database itself the roles keep only what libpq and psql need: no other login connects, and none
// reads the server's statistics or makes temporary tables or large objects there.
#pragma once

#include <string>

namespace urna::server {

class ServerConnection;

// Version 2: a new election starts its lists' versions at the next multiple of 2^32. Version 3:
// the names of voters are folded by Unicode's case folding (before, by windows-1251's letters).
// Version 4: the polls open and close; while they are open no kiosk login reads the counts.
// Version 5: the voter roll, which the check-in consults. Version 6: a check-in makes the ballot
// that votes, one vote a post; a vote is a row of its own; each kiosk login checks in at most once
// in an interval; every kiosk states the version it speaks (kSchemaVersionOption).
inline constexpr int kSchemaVersion = 6;
// The connection's option that states it ("-c urna.schema_version=6").
inline constexpr const char* kSchemaVersionOption = "urna.schema_version";
inline constexpr const char* kKioskGroup = "urna_kiosk";
inline constexpr const char* kOperatorGroup = "urna_operator";
inline constexpr const char* kOwnerRole = "urna_owner";

// Creates the roles, the schema, its tables and functions in the connection's database, in one
// transaction, and grants what each role may do. Running it again brings the functions and grants
// up to date and changes no data, but for bringing an older schema up (a version 1 or 2 schema
// has its folded names with "µ" folded anew; an older schema gets the polls, open, and an empty
// voter roll; its counters become the counts the votes' rows add to, and its kiosks' functions
// only refuse) and for giving each kiosk login made since its check-in clock. A schema of a later
// version is refused. The connection must be a superuser's (creating roles and the definer
// functions' owner needs it). A database not in UTF-8 is refused.
void serverInit(ServerConnection& admin);

// The SQL that serverInit runs, one transaction, for a superuser to run with psql instead.
const char* serverInitScript();

// The server's schema version beside this program's, and which to update when they differ
// (serverVersion 0: a schema of version 5 or before, which does not tell).
std::string schemaVersionsText(int serverVersion);

}  // namespace urna::server
