// The books of known secrets: what the program sends or keeps stays held
// whatever comes after it until sign-out, apart from what replies list;
// memory is bounded in bytes, never at the cost of the secrets in use.
#include <gtest/gtest.h>

#include <string>

#include "backend/known_secrets.hpp"

namespace quelvar::backend {
namespace {

class SecretBook : public ::testing::Test {
protected:
    void SetUp() override { forget_secrets_for_tests(); }
    void TearDown() override { forget_secrets_for_tests(); }

    static std::string password_body(const std::string& password) {
        return R"({"username":"u","password":")" + password + R"(","role":"usuario"})";
    }
    // A reply of `count` members of each secret name, each its own value.
    static std::string listing(int count, const std::string& round = "") {
        std::string body = "[";
        for (int i = 0; i < count; ++i) {
            const std::string n = round + std::to_string(i);
            body += std::string(i ? "," : "") + R"({"password":"$2b$10$hash-)" + n + R"(","token":"tk-otro-)" + n +
                    R"(","device_code":"dc-otro-)" + n + R"(","ciec":"Ciec-otra-)" + n + "\"}";
        }
        return body + "]";
    }
    static void sign_in() {
        hold_in_use("Zq9-oficina-77", SecretKind::Chosen, SecretInUse::SignInPassword);
        hold_in_use("tk-Sesion-4f9a8b7c", SecretKind::Machine, SecretInUse::SessionToken);
        hold_reply_secrets_in(R"({"status":"pending","device_code":"dc-EnUso-123456","userCode":"WDJB"})",
                              SecretInUse::DeviceCode);
    }
    static void expect_in_use_hidden() {
        EXPECT_EQ(mask_known_secrets("Clave Zq9-oficina-77, token tk-Sesion-4f9a8b7c, codigo dc-EnUso-123456."),
                  "Clave ***, token ***, codigo ***.");
    }
};

// Rule 1: however many passwords commands send, and however many secret
// members replies list, nothing held is pushed out.
TEST_F(SecretBook, NothingPushesAHeldSecretOut) {
    sign_in();
    for (int i = 0; i < 2000; ++i) remember_secrets_in(password_body("Clave-enviada-" + std::to_string(i)));
    learn_secrets_in(listing(5000));
    begin_command_secrets();
    expect_in_use_hidden();
    // Held, not in use: the first password sent, after 1,999 more.
    EXPECT_EQ(mask_known_secrets("Clave-enviada-0 vencida"), "*** vencida");
    EXPECT_EQ(secret_book_size().held, 2003u);
}

// The device code of an authorisation is held, not learnt: replies that list
// more tokens and hashes than the learnt book keeps leave it hidden.
TEST_F(SecretBook, TheDeviceCodeIsHeldApartFromLearntValues) {
    hold_reply_secrets_in(R"({"device_code":"dc-EnUso-123456"})", SecretInUse::DeviceCode);
    for (int round = 0; round < 20; ++round) learn_secrets_in(listing(1000, "r" + std::to_string(round) + "-"));
    begin_command_secrets();
    EXPECT_EQ(mask_known_secrets("Codigo dc-EnUso-123456 vencido"), "Codigo *** vencido");
    // The learnt book keeps within its bound, newest first.
    EXPECT_LE(secret_book_size().learnt_bytes, kLearntBytes);
    EXPECT_EQ(mask_known_secrets("tk-otro-r19-999 y tk-otro-r0-0"), "*** y tk-otro-r0-0");
}

// Past the memory bound the oldest held values go, counted in bytes, but the
// sign-in password, the session token and the device code in use never do,
// however old.
TEST_F(SecretBook, TheMemoryBoundSparesTheSecretsInUse) {
    sign_in();
    const std::string pad(4000, 'k');
    std::size_t sent = 0;
    for (; sent < 2 * kHeldBytes / pad.size(); ++sent) remember_secret("v" + std::to_string(sent) + "-" + pad);
    begin_command_secrets();
    EXPECT_LE(secret_book_size().held_bytes, kHeldBytes + 64);
    expect_in_use_hidden();
    EXPECT_EQ(mask_known_secrets("v0-" + pad), "v0-" + pad);
    EXPECT_EQ(mask_known_secrets("v" + std::to_string(sent - 1) + "-" + pad), "***");
}

// Sign-out forgets the passwords, the sign-in password with them; tokens
// and device codes stay hidden.
TEST_F(SecretBook, SignOutForgetsPasswordsOnly) {
    sign_in();
    remember_secrets_in(R"({"clientName":"A","ciec":"Ciec-Xk9-2024","fiel":"FielClave#7788"})");
    forget_passwords();
    EXPECT_EQ(mask_known_secrets("Zq9-oficina-77 Ciec-Xk9-2024 tk-Sesion-4f9a8b7c dc-EnUso-123456"),
              "Zq9-oficina-77 Ciec-Xk9-2024 *** ***");
}

}  // namespace
}  // namespace quelvar::backend
