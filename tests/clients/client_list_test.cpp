// get_clients: the period's request, the month check and the list written anew.
#include <string>

#include "client_command_fixture.hpp"

namespace quelvar::clients_test {
namespace {

// Several tests cut this text by position: substr(7) skips {"id":1, and size() - 1 drops the
// closing brace so that members can be added. Keep "id":1 first and the brace last. Its members
// are in written order, so it also serves as the expected row.
const std::string kRow =
    R"({"id":1,"client_name":"Ana","rfc":"AAA010101AAA","active":true,"declaration_status":"presentada",)"
    R"("declaration_total":3,"declaration_generated":2,"declaration_presented":1,"email_status":"enviado"})";

// The accepted limits are sent as they are: years 0 and 65535, the ends of an unsigned 16-bit
// number, and months 1 and 12. The suffix "/" in the first case must not change the target.
TEST_F(ClientCommand, ListAsksForThePeriodWithTheBaseAsChecked) {
    struct Case {
        std::string members;
        std::string suffix;
        std::string target;
    } cases[] = {
        {R"(,"year":2025,"month":7)", "/", "/api/clientes?year=2025&month=7"},
        {R"(,"year":0,"month":1)", "", "/api/clientes?year=0&month=1"},
        {R"(,"year":65535,"month":12)", "", "/api/clientes?year=65535&month=12"},
    };
    // Says year 1 and month 1 whatever period was asked for, and is still accepted: the reply's
    // period is not compared with the request's.
    const std::string reply = R"({"protocol_version":1,"data_status":"ok","year":1,"month":1,"active":[],"inactive":[]})";
    // Registered without a query, it answers all three periods; expect_sent then checks the full
    // target including year and month.
    backend.on("GET", "/api/clientes", Reply::json(reply));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(run("get_clients", c.members, c.suffix), ok(reply));
        expect_sent({"GET", c.target, std::nullopt});
    }
}

// Compares a reply with the text written from its decoded records. Strings keep their spaces, as "
// C " shows, and the array form is accepted for the reply and its rows alike, with values taken by
// position: six for the reply and nine for a row. Month 13 passes here although the same month is
// refused as an argument.
TEST_F(ClientCommand, ListRepliesAreWrittenAnew) {
    struct Case {
        std::string reply;
        std::string answer;
    } cases[] = {
        // Undeclared members dropped at both levels, members in declaration
        // order, a missing or null rfc as null, the month passed through unchecked.
        {R"({"inactive":[{"rfc":null,"email_status":"sin_correo","declaration_presented":0,"declaration_generated":0,)"
         R"("declaration_total":0,"declaration_status":"sin_generar","active":false,"client_name":"Beto","id":2,"x":{}}],)"
         R"("active":[)" + kRow.substr(0, kRow.size() - 1) + R"(,"extra":[1,2]}],"month":13,"year":2025,)"
         R"("data_status":"listo","protocol_version":1,"more":"x"})",
         R"({"protocol_version":1,"data_status":"listo","year":2025,"month":13,"active":[)" + kRow +
             R"(],"inactive":[{"id":2,"client_name":"Beto","rfc":null,"active":false,)"
             R"("declaration_status":"sin_generar","declaration_total":0,"declaration_generated":0,)"
             R"("declaration_presented":0,"email_status":"sin_correo"}]})"},
        {R"({"protocol_version":1,"data_status":"ok","year":2025,"month":7,"active":[{"id":3,"client_name":" C ",)"
         R"("active":true,"declaration_status":"pendiente","declaration_total":4294967295,"declaration_generated":0,)"
         R"("declaration_presented":0,"email_status":"no_enviado"}],"inactive":[]})",
         R"({"protocol_version":1,"data_status":"ok","year":2025,"month":7,"active":[{"id":3,"client_name":" C ",)"
         R"("rfc":null,"active":true,"declaration_status":"pendiente","declaration_total":4294967295,)"
         R"("declaration_generated":0,"declaration_presented":0,"email_status":"no_enviado"}],"inactive":[]})"},
        // The array form, for the reply and for a row.
        {R"( [1,"ok",2025,7,[[9,"Eva","E\"V",true,"presentada",1,1,1,"enviado"]],[]] )",
         R"({"protocol_version":1,"data_status":"ok","year":2025,"month":7,"active":[{"id":9,"client_name":"Eva",)"
         R"("rfc":"E\"V","active":true,"declaration_status":"presentada","declaration_total":1,)"
         R"("declaration_generated":1,"declaration_presented":1,"email_status":"enviado"}],"inactive":[]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        backend.on("GET", "/api/clientes", Reply::json(c.reply));
        EXPECT_EQ(run("get_clients", R"(,"year":2025,"month":7)"), ok(c.answer));
    }
}

TEST_F(ClientCommand, ListRefusesRepliesThatDoNotFit) {
    // Puts the row into an otherwise valid reply as the sole active client, so that the row alone
    // decides whether the reply is refused.
    auto with_row = [](std::string row) {
        return R"({"protocol_version":1,"data_status":"ok","year":2025,"month":7,"active":[)" + row +
               R"(],"inactive":[]})";
    };
    std::string row_without_name = kRow;
    row_without_name.replace(row_without_name.find(R"("client_name":"Ana",)"), 19, "");
    // Among the rows are a negative and a fractional id, "active" given twice or as a string, and
    // an array row of eight values instead of nine. Among the replies are year 70000 and month
    // 300, too large for their types, a null list, text or a second object after the end, and a
    // seventh array value. The byte \xff stands in an ordinary literal because a raw string would
    // keep it as four characters.
    const std::string cases[] = {
        with_row(R"({"id":-1)" + kRow.substr(7)),
        with_row(R"({"id":1.0)" + kRow.substr(7)),
        with_row(row_without_name),
        with_row(kRow.substr(0, kRow.size() - 1) + R"(,"active":true})"),
        with_row(R"({"id":1,"client_name":"Ana","rfc":"A","active":"true")" + kRow.substr(kRow.find(",\"declaration_status"))),
        with_row(R"({"id":1,"client_name":"A)" "\xff" R"(",)" + kRow.substr(kRow.find("\"rfc"))),
        with_row(R"([1,"Ana",null,true,"presentada",1,1,1])"),
        R"({"protocol_version":1,"data_status":"ok","year":70000,"month":7,"active":[],"inactive":[]})",
        R"({"protocol_version":1,"data_status":"ok","year":2025,"month":300,"active":[],"inactive":[]})",
        R"({"protocol_version":1,"data_status":"ok","year":2025,"month":7,"active":null,"inactive":[]})",
        R"({"protocol_version":1,"data_status":"ok","year":2025,"month":7,"active":[],"inactive":[]} x)",
        R"({"protocol_version":1,"data_status":"ok","year":2025,"month":7,"active":[],"inactive":[]}{})",
        R"([1,"ok",2025,7,[],[],0])",
    };
    for (const std::string& reply : cases) {
        SCOPED_TRACE(reply);
        backend.on("GET", "/api/clientes", Reply::json(reply));
        // The same text is expected for every case: the list commands do not pass on the reader's
        // reason or the body. When a case fails, only the traced reply tells which one it was.
        EXPECT_EQ(run("get_clients", R"(,"year":2025,"month":7)"),
                  err("La respuesta de contribuyentes no es válida: error decoding response body"));
    }
}

// Follows the order of the checks. Month 256 does not fit an unsigned 8-bit number and fails while
// the arguments are decoded, so it gets a different text from 0 and 13, which decode and then fail
// the range check.
TEST_F(ClientCommand, ListChecksTheMonthAfterTheAddress) {
    EXPECT_EQ(run("get_clients", R"(,"year":2025,"month":0)"), err("El mes debe estar entre 1 y 12"));
    EXPECT_EQ(run("get_clients", R"(,"year":2025,"month":13)"), err("El mes debe estar entre 1 y 12"));
    // Both the address and the month are wrong, and the address is the one reported. The arguments
    // are written out in full here because the case needs a url of its own.
    EXPECT_EQ(test::call("get_clients", R"({"url":"ftp://h:1","year":2025,"month":0})"),
              err("La conexión debe utilizar HTTP o HTTPS"));
    EXPECT_EQ(run("get_clients", R"(,"year":2025,"month":256)"),
              err("invalid args `month` for command `get_clients`: invalid value: integer `256`, expected u8"));
    EXPECT_EQ(run("get_clients", R"(,"year":-1,"month":1)"),
              err("invalid args `year` for command `get_clients`: invalid value: integer `-1`, expected u16"));
    EXPECT_EQ(run("get_clients", R"(,"year":2025)"), err("command get_clients missing required key month"));
    // None of the calls above may reach the backend, since each is refused on its arguments.
    EXPECT_EQ(backend.request_count(), 0u);
}

}  // namespace
}  // namespace quelvar::clients_test
