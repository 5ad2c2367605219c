#pragma once
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

// A database of its own on the cluster named by LINEHOLDS_TEST_POSTGRES_URL (the test
// script starts a throwaway one), dropped at the end. Without the variable there is
// none: `Available()` is false and the test skips.
class ScratchPostgres {
public:
    explicit ScratchPostgres(const std::string& label) {
        const char* url = std::getenv("LINEHOLDS_TEST_POSTGRES_URL");
        if (!url || !*url) return;
        base = url;
        name = "lineholds_" + std::to_string(getpid()) + "_" + label;
        Admin("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        created = Admin("CREATE DATABASE " + name);
    }
    ~ScratchPostgres() {
        if (created) Admin("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    }
    ScratchPostgres(const ScratchPostgres&) = delete;
    ScratchPostgres& operator=(const ScratchPostgres&) = delete;

    bool Available() const { return created; }
    std::string Url() const {
        return base + (base.find('?') == std::string::npos ? "?" : "&") + "dbname=" + name;
    }
    // Runs `sql` on the scratch database; the first value of its answer, or "".
    std::string Query(const std::string& sql) const {
        PGconn* c = PQconnectdb(Url().c_str());
        PGresult* r = PQexec(c, sql.c_str());
        const auto status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
        std::string value =
            status == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        PQfinish(c);
        return value;
    }

private:
    bool Admin(const std::string& sql) const {
        PGconn* c = PQconnectdb(base.c_str());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PGresult* r = PQexec(c, sql.c_str());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!ok) ADD_FAILURE() << PQresultErrorMessage(r);
            PQclear(r);
        } else {
            ADD_FAILURE() << PQerrorMessage(c);
        }
        PQfinish(c);
        return ok;
    }
    std::string base, name;
    bool created = false;
};
