#pragma once
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include <gtest/gtest.h>

#include "services/AES.h"

struct Answer {
    int status = -1;
    std::string text;  // the decrypted payload of a good answer, the raw body otherwise
};

// The client's side of the envelope, written out plainly so that the test checks the
// server against the wire format rather than against its own code.
class Client {
public:
    Client(int port, std::string aesKey) : http("127.0.0.1", port), key(std::move(aesKey)) {}

    Answer Post(const std::string& path, const std::string& payload,
                const std::string& token = "") {
        const std::string body =
            nlohmann::json{{"success", false},
                           {"data", payload.empty() ? "" : AES::Encode(payload, key).value_or("")}}
                .dump();
        return Raw(path, body, token);
    }
    Answer Raw(const std::string& path, const std::string& body, const std::string& token) {
        httplib::Headers headers = {{"authorization", token}};
        return Unpack(http.Post(WithGame(path).c_str(), headers, body, "application/json"));
    }
    Answer Get(const std::string& path, const std::string& token) {
        return Unpack(http.Get(WithGame(path).c_str(), httplib::Headers{{"authorization", token}}));
    }
    nlohmann::json Login(const std::string& device) {
        const Answer a =
            Post("auth/signinD",
                 nlohmann::json{{"device_id", device}, {"city", ""}, {"country", ""}}.dump());
        EXPECT_EQ(a.status, 200) << a.text;
        const nlohmann::json user = nlohmann::json::parse(a.text, nullptr, false);
        EXPECT_TRUE(user.is_object()) << a.text;
        return user;
    }

    httplib::Client http;
    std::string key;

private:
    static std::string WithGame(const std::string& path) {
        // As the client builds it: the base URL ending in "/", then the path as listed.
        return "/" + path + (path.find('?') == std::string::npos ? "?gameId=125" : "&gameId=125");
    }
    Answer Unpack(const httplib::Result& r) const {
        Answer a;
        if (!r) return a;
        a.status = r->status;
        a.text = r->body;
        if (r->status != 200) return a;
        const nlohmann::json envelope = nlohmann::json::parse(r->body, nullptr, false);
        if (!envelope.is_object() || !envelope.contains("data")) return a;
        a.text = AES::Decode(envelope["data"].get<std::string>(), key).value_or("");
        return a;
    }
};
