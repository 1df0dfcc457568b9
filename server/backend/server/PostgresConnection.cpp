#include <libpq-fe.h>

#include <cstring>

#include "server/backend/server/Store.h"

namespace backend {

namespace {

class PostgresConnection : public Connection {
public:
    explicit PostgresConnection(PGconn* conn) : conn_(conn) {}
    ~PostgresConnection() override { PQfinish(conn_); }

    SqlResult Run(const std::string& sql, const SqlParams& params) override {
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (const auto* n = std::get_if<int64_t>(&params[i])) {
                texts[i] = std::to_string(*n);
                values[i] = texts[i].c_str();
            } else if (const auto* t = std::get_if<std::string>(&params[i])) {
                values[i] = t->c_str();
            }
        }
        PGresult* r =
            PQexecParams(conn_, sql.c_str(), int(params.size()), nullptr, values.data(), nullptr, nullptr, 0);
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{r};
        Check(r);
        SqlResult result;
        const int rows = PQntuples(r);
        const int columns = PQnfields(r);
        result.rows.reserve(size_t(rows));
        for (int i = 0; i < rows; ++i) {
            auto& row = result.rows.emplace_back();
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(r, i, c)) {
                    row.emplace_back();
                } else {
                    row.emplace_back(std::string(PQgetvalue(r, i, c), size_t(PQgetlength(r, i, c))));
                }
            }
        }
        const char* changed = PQcmdTuples(r);
        result.changed = changed && *changed ? std::stoll(changed) : 0;
        return result;
    }

    void Script(const std::string& sql) override {
        PGresult* r = PQexec(conn_, sql.c_str());
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{r};
        Check(r);
    }

    void Begin() override { Script("BEGIN"); }
    void Commit() override { Script("COMMIT"); }
    void Rollback() override { Script("ROLLBACK"); }

private:
    void Check(PGresult* r) {
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return;
        }
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        // 40001 serialization failure, 40P01 deadlock: run the transaction again. 23505, a unique violation,
        // too: a parallel transaction inserted the same key first (one device's first logins, one request id
        // sent twice at once), and the transaction run again finds its row and gives the first answer.
        const bool duplicate = code == "23505";
        throw SqlError(r ? PQresultErrorMessage(r) : PQerrorMessage(conn_),
                       code == "40001" || code == "40P01" || duplicate, duplicate);
    }

    PGconn* conn_;
};

}  // namespace

std::unique_ptr<Connection> OpenPostgres(const std::string& url, std::string& error) {
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message names the host and the failure, never the password in the address.
        error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn);
        PQfinish(conn);
        return nullptr;
    }
    auto c = std::make_unique<PostgresConnection>(conn);
    try {
        c->Script("SET client_min_messages = warning");
    } catch (const SqlError& e) {
        error = std::string("cannot use PostgreSQL: ") + e.what();
        return nullptr;
    }
    return c;
}

}  // namespace backend
