// libpq, loaded the first time a server is spoken to rather than when the program starts: a kiosk
// whose election is in its own folder never loads it, and so never pays for the dynamic linking of
// libpq and what it pulls in (OpenSSL, Kerberos, LDAP: some twenty libraries, a quarter of a
// start-up and 5 MiB of memory). Include this in place of <libpq-fe.h>: the PQ functions below then
// go through the loaded library under their own names.
#pragma once

#include <libpq-fe.h>

// Every libpq function the program calls, one a line (the formatter cannot settle on a layout of
// the list, and a function added is then a line added).
// clang-format off
#define URNA_LIBPQ_FUNCTIONS(X) \
    X(PQclear) \
    X(PQconnectPoll) \
    X(PQconnectStartParams) \
    X(PQconnectionUsedPassword) \
    X(PQconninfo) \
    X(PQconninfoFree) \
    X(PQconninfoParse) \
    X(PQconsumeInput) \
    X(PQerrorMessage) \
    X(PQfinish) \
    X(PQflush) \
    X(PQfreemem) \
    X(PQgetisnull) \
    X(PQgetlength) \
    X(PQgetResult) \
    X(PQgetvalue) \
    X(PQhost) \
    X(PQisBusy) \
    X(PQntuples) \
    X(PQparameterStatus) \
    X(PQport) \
    X(PQresultErrorField) \
    X(PQresultErrorMessage) \
    X(PQresultStatus) \
    X(PQsendQuery) \
    X(PQsendQueryParams) \
    X(PQsetNoticeProcessor) \
    X(PQsocket) \
    X(PQsslInUse) \
    X(PQstatus)
// clang-format on

namespace urna::server {

struct LibPq {
#define URNA_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
    URNA_LIBPQ_FUNCTIONS(URNA_LIBPQ_POINTER)
#undef URNA_LIBPQ_POINTER
};

// The loaded library; raises urna::Error when it cannot be loaded.
const LibPq& libpq();

}  // namespace urna::server

#ifndef URNA_LIBPQ_LOADER
#define PQclear (::urna::server::libpq().PQclear)
#define PQconnectPoll (::urna::server::libpq().PQconnectPoll)
#define PQconnectStartParams (::urna::server::libpq().PQconnectStartParams)
#define PQconnectionUsedPassword (::urna::server::libpq().PQconnectionUsedPassword)
#define PQconninfo (::urna::server::libpq().PQconninfo)
#define PQconninfoFree (::urna::server::libpq().PQconninfoFree)
#define PQconninfoParse (::urna::server::libpq().PQconninfoParse)
#define PQconsumeInput (::urna::server::libpq().PQconsumeInput)
#define PQerrorMessage (::urna::server::libpq().PQerrorMessage)
#define PQfinish (::urna::server::libpq().PQfinish)
#define PQflush (::urna::server::libpq().PQflush)
#define PQfreemem (::urna::server::libpq().PQfreemem)
#define PQgetisnull (::urna::server::libpq().PQgetisnull)
#define PQgetlength (::urna::server::libpq().PQgetlength)
#define PQgetResult (::urna::server::libpq().PQgetResult)
#define PQgetvalue (::urna::server::libpq().PQgetvalue)
#define PQhost (::urna::server::libpq().PQhost)
#define PQisBusy (::urna::server::libpq().PQisBusy)
#define PQntuples (::urna::server::libpq().PQntuples)
#define PQparameterStatus (::urna::server::libpq().PQparameterStatus)
#define PQport (::urna::server::libpq().PQport)
#define PQresultErrorField (::urna::server::libpq().PQresultErrorField)
#define PQresultErrorMessage (::urna::server::libpq().PQresultErrorMessage)
#define PQresultStatus (::urna::server::libpq().PQresultStatus)
#define PQsendQuery (::urna::server::libpq().PQsendQuery)
#define PQsendQueryParams (::urna::server::libpq().PQsendQueryParams)
#define PQsetNoticeProcessor (::urna::server::libpq().PQsetNoticeProcessor)
#define PQsocket (::urna::server::libpq().PQsocket)
#define PQsslInUse (::urna::server::libpq().PQsslInUse)
#define PQstatus (::urna::server::libpq().PQstatus)
#endif
