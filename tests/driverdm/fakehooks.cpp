// The test build of the driver carries the scripted data source: a test
// program starts and reads it through these hooks (the driver manager loads
// the same library), and a program such as isql, which cannot, gets one that
// accepts every connect when KS_FAKE_ACCEPT_CONNECTS is set, and answers
// the statement KS_FAKE_QUERY names (once) with two rows of a number and a
// name.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/brisantfake/fake.h"

using ks::brisant::fake::Fake;

extern "C" {

__attribute__((visibility("default"))) Fake* KsFakeStart(const ks::brisant::fake::Script* script) {
    return new Fake(*script);
}

__attribute__((visibility("default"))) void KsFakeStop(Fake* fake) {
    delete fake;
}

__attribute__((visibility("default"))) void KsFakeCalls(
    const Fake* fake, std::vector<ks::brisant::fake::Call>* calls) {
    *calls = fake->Calls();
}

__attribute__((visibility("default"))) void KsFakeMismatches(const Fake* fake,
                                                             std::vector<std::string>* mismatches) {
    *mismatches = fake->Mismatches();
}

}  // extern "C"

namespace {

std::unique_ptr<Fake> AcceptingFake() {
    const char* count = std::getenv("KS_FAKE_ACCEPT_CONNECTS");
    if (count == nullptr) {
        return nullptr;
    }
    ks::brisant::fake::Script script;
    script.connects.resize(static_cast<std::size_t>(std::atoi(count)));
    if (const char* query = std::getenv("KS_FAKE_QUERY")) {
        using ks::brisant::fake::Cell;
        ks::brisant::fake::ResultSet result;
        result.columns = {{.name = "N", .sqltype = DBC_SQL_INTEGER, .precision = 10},
                          {.name = "NAME",
                           .sqltype = DBC_SQL_VARCHAR,
                           .length = 12,
                           .precision = 12,
                           .label = "LABEL"}};
        result.rows = {{.cells = {Cell::Integer(1), Cell::Char("one")}},
                       {.cells = {Cell::Integer(-2147483647 - 1), Cell::Null()}}};
        script.prepares = {{.sql = query, .executions = {{.results = {result}}}}};
    }
    return std::make_unique<Fake>(std::move(script));
}

const std::unique_ptr<Fake> accepting_fake = AcceptingFake();

}  // namespace
