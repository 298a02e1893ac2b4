// The lobby connection over TLS 1.3: lobbyd bound to an address other than
// loopback speaks TLS with its certificate, and the lobby's channel verifies
// it against the CA file it is given; frames inside are unchanged. On
// loopback the connection stays plain.
#include "LobbyFixture.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "platform/os/TlsStream.h"

namespace {

using lobbyd::LobbyServer;

class LobbyTlsTest : public LobbyFixture {
protected:
    void startTls()
    {
        std::string error;
        ASSERT_TRUE(platform::net::writeTestCertificates(m_dir.file("ca.pem"), m_dir.file("server.pem"),
                                                         m_dir.file("server.key"), "127.0.0.1", error))
            << error;
        ASSERT_TRUE(platform::net::writeTestCertificates(m_dir.file("other-ca.pem"), m_dir.file("other.pem"),
                                                         m_dir.file("other.key"), "127.0.0.1", error))
            << error;
        m_config.bindAddress = "0.0.0.0"; // not loopback: TLS
        m_config.tlsCert = m_dir.file("server.pem");
        m_config.tlsKey = m_dir.file("server.key");
        start();
    }
    int connectTls(NzMessaging::CzMsgChannel& channel, const char* host, const std::string& ca, std::string& error)
    {
        return channel.connectTls(host, m_port, ca, 5000, &error);
    }
};

TEST_F(LobbyTlsTest, FramesTravelInsideTlsToAVerifiedServer)
{
    startTls();
    NzMessaging::CzMsgChannel channel;
    std::string error;
    ASSERT_EQ(connectTls(channel, "127.0.0.1", m_dir.file("ca.pem"), error), 0) << error;
    EXPECT_TRUE(channel.isTls());
    LobbyTestClient alice(m_port);
    alice.adopt(channel);
    ASSERT_NE(alice.login("alice", password()), 0u);
    ASSERT_TRUE(alice.nextOf<CmSysMsg>());
    auto moved = alice.move(1);
    ASSERT_TRUE(dynamic_cast<CmLocationChangeOp*>(moved.get()));
    ASSERT_TRUE(alice.move(kRoom));
    auto seat = alice.move(kTable0 + 1);
    EXPECT_TRUE(dynamic_cast<CmSrvInfo*>(seat.get()));
    alice.disconnect();
}

TEST_F(LobbyTlsTest, TheClientRefusesAServerItCannotVerify)
{
    startTls();
    struct Row {
        const char* name;
        const char* host;
        std::string ca;
    };
    const Row rows[] = {
        {"certificate of another authority", "127.0.0.1", m_dir.file("other-ca.pem")},
        {"certificate for another host", "localhost", m_dir.file("ca.pem")},
        {"no CA file", "127.0.0.1", m_dir.file("missing.pem")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NzMessaging::CzMsgChannel channel;
        std::string error;
        EXPECT_EQ(connectTls(channel, row.host, row.ca, error), -1);
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(channel.isValid());
    }
}

TEST_F(LobbyTlsTest, APlainClientGetsNothingFromATlsServer)
{
    startTls();
    auto plain = client();
    CmLogin login;
    login.userName = NzFoundation::CzString("alice");
    login.password = NzFoundation::CzString(password());
    plain->send(login, 0);
    EXPECT_TRUE(plain->waitClosed());
    // The server goes on serving TLS clients.
    NzMessaging::CzMsgChannel channel;
    std::string error;
    ASSERT_EQ(connectTls(channel, "127.0.0.1", m_dir.file("ca.pem"), error), 0) << error;
    LobbyTestClient bob(m_port);
    bob.adopt(channel);
    EXPECT_NE(bob.login("bob_1", password()), 0u);
}

// The handshake has the time of one frame: a client that connects and never
// starts it (or never finishes it) is closed, though the lobby gives its
// players far longer to log in.
TEST_F(LobbyTlsTest, AHandshakeNotFinishedInTimeIsClosed)
{
    m_config.limits.frameDeadlineMs = 300;
    startTls();
    ASSERT_GT(m_config.limits.settleDeadlineMs, 60000u);
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Row rows[] = {
        {"silent", {}},
        // A TLS record header announcing a ClientHello that never comes.
        {"half a hello", {0x16, 0x03, 0x01, 0x02, 0x00, 0x01}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto c = client();
        if (!row.bytes.empty()) {
            ASSERT_EQ(c->sendRaw(row.bytes), 0);
        }
        EXPECT_TRUE(c->waitClosed(5000));
    }
    // A client that finishes it is served, past that time too.
    NzMessaging::CzMsgChannel channel;
    std::string error;
    ASSERT_EQ(connectTls(channel, "127.0.0.1", m_dir.file("ca.pem"), error), 0) << error;
    LobbyTestClient bob(m_port);
    bob.adopt(channel);
    auto late = client(); // closed once the handshake time is over
    EXPECT_TRUE(late->waitClosed(5000));
    EXPECT_NE(bob.login("bob_1", password()), 0u);
}

TEST_F(LobbyTlsTest, LoopbackStaysPlainAndOtherAddressesNeedACertificate)
{
    lobbyd::LobbyConfig config;
    EXPECT_FALSE(config.wantsTls());
    config.bindAddress = "0.0.0.0";
    EXPECT_TRUE(config.wantsTls());
    std::vector<std::string> args = {"lobbyd", "--bind", "0.0.0.0"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    std::string error;
    EXPECT_FALSE(config.parse(static_cast<int>(argv.size()), argv.data(), error));
    EXPECT_NE(error.find("--tls-cert"), std::string::npos);

    start(); // loopback: a plain client logs in
    auto plain = client();
    EXPECT_NE(plain->login("alice", password()), 0u);
}

}
