#include <libpq-fe.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "server/backend/server/Store.h"

namespace backend {

namespace {

// Statements go out in pipeline mode: each is prepared once per connection (the preparation travels with
// its first use), and BEGIN and the statements sent with Send wait to go out with the next statement or the
// COMMIT, so a request costs about one round trip per result it reads.
class PostgresConnection : public Connection {
public:
    explicit PostgresConnection(PGconn* conn) : conn_(conn) {}
    ~PostgresConnection() override { PQfinish(conn_); }

    SqlResult Run(const std::string& sql, const SqlParams& params) override {
        SqlResult result;
        held_.push_back({sql, params});
        Flush(&result);
        return result;
    }

    void Send(const std::string& sql, const SqlParams& params) override { held_.push_back({sql, params}); }

    void Script(const std::string& sql) override {
        if (!held_.empty()) {
            Flush(nullptr);
        }
        if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) {
            PQexitPipelineMode(conn_);
        }
        PGresult* r = PQexec(conn_, sql.c_str());
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{r};
        Check(r);
    }

    void Begin() override {
        held_.assign(1, {"BEGIN", {}});
        begun_ = false;
    }

    void Commit() override {
        if (!begun_ && held_.size() == 1) {
            held_.clear();  // nothing ran: there is no transaction to end
            return;
        }
        held_.push_back({"COMMIT", {}});
        Flush(nullptr);
        begun_ = false;
    }

    void Rollback() override {
        held_.clear();
        if (begun_) {
            begun_ = false;
            Run("ROLLBACK", {});
        }
    }

private:
    struct Statement {
        std::string sql;
        SqlParams params;
    };
    static constexpr size_t kMostPrepared = 500;

    // What an answer of the pipeline belongs to: a preparation (its name) or a statement.
    struct Expected {
        bool prepare;
        std::string name;
    };

    // Sends the held statements in one pipeline and reads every answer; `last` gets the last one's rows.
    // Throws the first failure, after the pipeline is drained.
    void Flush(SqlResult* last) {
        std::vector<Statement> batch;
        batch.swap(held_);
        if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF && !PQenterPipelineMode(conn_)) {
            Broken();
        }
        std::vector<Expected> expected;
        for (const Statement& st : batch) {
            begun_ = begun_ || st.sql == "BEGIN";
            const std::string name = NameFor(st.sql, int(st.params.size()), expected);
            std::vector<std::string> texts(st.params.size());
            std::vector<const char*> values(st.params.size(), nullptr);
            for (size_t i = 0; i < st.params.size(); ++i) {
                if (const auto* n = std::get_if<int64_t>(&st.params[i])) {
                    texts[i] = std::to_string(*n);
                    values[i] = texts[i].c_str();
                } else if (const auto* t = std::get_if<std::string>(&st.params[i])) {
                    values[i] = t->c_str();
                }
            }
            if (!PQsendQueryPrepared(conn_, name.c_str(), int(st.params.size()), values.data(), nullptr,
                                     nullptr, 0)) {
                Broken();
            }
            expected.push_back({false, name});
        }
        if (!PQpipelineSync(conn_)) {
            Broken();
        }
        std::optional<SqlError> failure;
        for (size_t i = 0; i < expected.size(); ++i) {
            PGresult* r = PQgetResult(conn_);
            struct Clear {
                PGresult* r;
                ~Clear() { PQclear(r); }
            } clear{r};
            if (!r) {
                Broken();
            }
            while (PGresult* extra = PQgetResult(conn_)) {
                PQclear(extra);
            }
            if (PQresultStatus(r) == PGRES_PIPELINE_ABORTED) {
                continue;  // not run: an earlier statement of the pipeline failed
            }
            try {
                Check(r);
            } catch (const SqlError& e) {
                failure = failure ? failure : e;
                continue;
            }
            if (expected[i].prepare) {
                if (!expected[i].name.empty()) {
                    prepared_.insert(expected[i].name);
                }
            } else if (i + 1 == expected.size() && last) {
                Read(r, *last);
            }
        }
        PGresult* sync = PQgetResult(conn_);
        const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
        if (!synced) {
            Broken();
        }
        if (failure) {
            throw *failure;
        }
    }

    // The prepared statement for `sql`, prepared in this pipeline when it is new ("" when too many are
    // prepared already: an unnamed one, prepared again each time).
    std::string NameFor(const std::string& sql, int params, std::vector<Expected>& expected) {
        auto it = names_.find(sql);
        if (it == names_.end() && names_.size() < kMostPrepared) {
            it = names_.emplace(sql, "s" + std::to_string(names_.size())).first;
        }
        const std::string name = it == names_.end() ? std::string() : it->second;
        const bool preparing = std::any_of(expected.begin(), expected.end(),
                                           [&](const Expected& e) { return e.prepare && e.name == name; });
        if (name.empty() || (!prepared_.count(name) && !preparing)) {
            if (!PQsendPrepare(conn_, name.c_str(), sql.c_str(), params, nullptr)) {
                Broken();
            }
            expected.push_back({true, name});
        }
        return name;
    }

    static void Read(PGresult* r, SqlResult& result) {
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
    }

    [[noreturn]] void Broken() {
        throw SqlError(std::string("PostgreSQL connection failed: ") + PQerrorMessage(conn_));
    }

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
    std::vector<Statement> held_;
    bool begun_ = false;                        // BEGIN went out: the server has a transaction open
    std::map<std::string, std::string> names_;  // statement text -> prepared name
    std::set<std::string> prepared_;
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
