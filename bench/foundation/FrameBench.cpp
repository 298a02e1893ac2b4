// One realistic frame: the server address and the seat handed to a game client,
// a user-information reply with the base and wealth groups, a chat line and a
// coded notice, with Chinese text. Encoded and decoded with our codec, with
// Protocol Buffers carrying the same fields, and with a plain hand-written
// codec of the same bytes into structs that keep UTF-16 texts (PlainCodec.h).

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzMessage.h"

#include "PlainCodec.h"
#include "frame_bench.pb.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <vector>

using NzFoundation::CzByteStream;
using NzFoundation::CzString;
using NzMessaging::CzMessage;

namespace {

// Must match the number of commands that OurCommands::addTo and protoFrame put in. The decode
// checks compare against it, and report counts items with it.
constexpr int kCommands = 5;

// The text values, as UTF-8 for protobuf and as CzString for ours.
const char* kTicket = "1200030.1718000000.9f86d081884c7d659a2feaa0c55ad015";
const char* kNickname = "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E";                     // 王小明
const char* kChatName = "\xE5\xBC\xA0\xE4\xB8\x89";                                 // 张三
const char* kChatText = "\xE5\xA4\xA7\xE5\xAE\xB6\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xBB\x8A\xE5\xA4\xA9\xE8\xB0\x81"
                        "\xE5\x85\x88\xE5\x8F\xAB\xE5\x9C\xB0\xE4\xB8\xBB\xEF\xBC\x9F";     // 大家好，今天谁先叫地主？
const char* kNotice = "\xE6\x82\xA8\xE7\x9A\x84\xE9\x87\x91\xE5\xB8\x81\xE4\xB8\x8D\xE8\xB6\xB3";   // 您的金币不足

// The sample values for our codec, and through plainFrame for the plain one. protoFrame repeats
// them by hand, so a change here must be made there too, or the codecs no longer carry the same
// data.
struct OurCommands {
    CmSrvInfo srv;
    CmJoinGameCmd join;
    CmUserInfoOp info;
    CmChat chat;
    CmThrownMsg notice;

    OurCommands()
    {
        srv.m_srvAddress = 0x0100007F;
        srv.srvPort = 9001;
        srv.chairId = 120003;
        srv.m_ticket = CzString(kTicket);
        join.m_nChairId = 120003;
        join.m_index = 3;
        join.m_checkString = CzString(kTicket);
        info.requestId = 1234;
        info.sourceId = 77;
        info.m_userId = 100042;
        info.m_mask = CmUserInfoOp::Base | CmUserInfoOp::Wealth;
        info.m_picture = 12;
        info.m_nikeName = CzString(kNickname);
        info.m_sex = 'M';
        info.m_level = 15;
        info.m_empiricalValue = 38200;
        info.m_modelId = 3;
        info.m_clothesId = 21;
        // Fits into 32 bits, so the plain codec's u64 writes the high word as a single zero byte
        // and the low word as a varint of five bytes.
        info.m_goldCredit = 1234567890ull;
        info.m_wealth2 = 5000;
        for (uint32_t i = 0; i < 7; ++i)
            chat.m_words[i] = 1000 + i;
        chat.m_name = CzString(kChatName);
        chat.m_text = CzString(kChatText);
        chat.m_tail = 1;
        notice.m_msgId = 17;
        notice.text1 = CzString(kNotice);
    }

    // This order is the order on the wire. plain::encode and plain::decode walk the commands in
    // the same sequence, and BM_ProtobufDecode expects the chat at index 3.
    void addTo(CzMessage& m)
    {
        m.setCommand(srv);
        m.setCommand(join);
        m.setCommand(info);
        m.setCommand(chat);
        m.setCommand(notice);
    }
};

// Builds the protobuf twin of OurCommands, with the commands in the same order. The pointers from
// add_commands point into the frame, which owns the messages.
atrium_bench::Frame protoFrame()
{
    atrium_bench::Frame f;
    f.set_user_id(100042);
    auto* srv = f.add_commands()->mutable_srv_info();
    srv->set_address(0x0100007F);
    srv->set_port(9001);
    srv->set_chair_id(120003);
    srv->set_ticket(kTicket);
    auto* join = f.add_commands()->mutable_join_game();
    join->set_chair_id(120003);
    join->set_index(3);
    join->set_check_string(kTicket);
    // Kept in a variable because the request and source ids belong to the enclosing command, not
    // to the user_info_op inside it.
    auto* infoCommand = f.add_commands();
    infoCommand->set_request_id(1234);
    infoCommand->set_source_id(77);
    auto* info = infoCommand->mutable_user_info_op();
    info->set_user_id(100042);
    info->set_mask(5);
    info->set_picture(12);
    info->set_nickname(kNickname);
    info->set_sex('M');
    info->set_level(15);
    info->set_empirical_value(38200);
    info->set_model_id(3);
    info->set_clothes_id(21);
    info->set_gold_credit(1234567890ull);
    info->set_wealth2(5000);
    auto* chat = f.add_commands()->mutable_chat();
    for (uint32_t i = 0; i < 7; ++i)
        chat->add_words(1000 + i);
    chat->set_name(kChatName);
    chat->set_text(kChatText);
    chat->set_tail(1);
    auto* notice = f.add_commands()->mutable_thrown_msg();
    notice->set_msg_id(17);
    notice->set_text1(kNotice);
    return f;
}

// Gives the reference frame, header included, that the decode benchmarks read and BM_PlainEncode
// compares with. Its callers register the common commands first.
std::vector<uint8_t> ourFrameBytes()
{
    OurCommands commands;
    CzMessage m;
    m.userId = 100042;
    commands.addTo(m);
    CzByteStream out(0);
    m.encode(out);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

// To be called after the timed loop. Items are commands, so 1000 iterations report 5000 items;
// frame_bytes lets the sizes of the encodings be compared as well.
void report(benchmark::State& state, size_t frameBytes)
{
    state.SetItemsProcessed(state.iterations() * kCommands);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frameBytes));
    state.counters["frame_bytes"] = static_cast<double>(frameBytes);
}

// One frame of the common commands, encoded by our codec into out.
bool encodeOurs(CzMessage& m, OurCommands& commands, CzByteStream& out)
{
    // The message is kept between frames, so it is reset before the commands go in again. userId
    // is set after that, so it holds whatever the reset does to it.
    m.reset();
    m.userId = 100042;
    commands.addTo(m);
    out.clear();
    m.encode(out);
    // Makes the compiler treat the result as used, so the encoding cannot be dropped from the
    // timing.
    benchmark::DoNotOptimize(out.data());
    // There is no failure to report here; the bool is for sideBySide, which tests what its
    // callables return.
    return true;
}

// Times the reset and the setting of the commands along with the encoding. The stream is cleared
// before each frame, so after the loop it holds exactly the last one.
void BM_OursEncode(benchmark::State& state)
{
    registerCommonCommands();
    OurCommands commands;
    CzMessage m;
    CzByteStream out(512);
    for (auto _ : state)
        encodeOurs(m, commands, out);
    report(state, out.size());
}

// One frame decoded with our codec, every command taken and given back; false
// when the frame fails or holds another number of commands.
bool oursDecode(CzMessage& m, const std::vector<uint8_t>& frame)
{
    m.reset();
    // decode takes the payload alone, so the header is stepped over. The frame must be at least
    // kHeaderSize bytes long, or the subtraction would wrap around.
    if (!m.decode(frame.data() + CzMessage::kHeaderSize, frame.size() - CzMessage::kHeaderSize))
        return false;
    int n = 0;
    // getCommand hands out one command per call and null at the end. Each one is released before
    // the next is asked for.
    while (NzMessaging::CzCommand* c = m.getCommand()) {
        benchmark::DoNotOptimize(c);
        CzMessage::releaseCommand(c);
        ++n;
    }
    return n == kCommands;
}

void BM_OursDecode(benchmark::State& state)
{
    registerCommonCommands();
    const std::vector<uint8_t> frame = ourFrameBytes();
    CzMessage m;
    for (auto _ : state) {
        if (!oursDecode(m, frame))
            state.SkipWithError("decode failed");
    }
    report(state, frame.size());
}

// The receive path of a channel: bytes into the queue, the frame out, the commands decoded.
void BM_OursReceive(benchmark::State& state)
{
    registerCommonCommands();
    const std::vector<uint8_t> frame = ourFrameBytes();
    // Kept across iterations. Each round appends one whole frame and takes one out, so nothing
    // should remain in it between rounds.
    NzMessaging::CzByteQueue queue;
    CzMessage m;
    for (auto _ : state) {
        // The header goes in as well, unlike in oursDecode: takeFrame needs it to find where the
        // frame ends.
        queue.append(frame.data(), frame.size());
        if (NzMessaging::takeFrame(queue, m) != 0)
            state.SkipWithError("takeFrame failed");
        while (NzMessaging::CzCommand* c = m.getCommand()) {
            benchmark::DoNotOptimize(c);
            CzMessage::releaseCommand(c);
        }
    }
    report(state, frame.size());
}

// The frame is filled once, outside the loop, so this times serialising alone, while BM_OursEncode
// also sets its commands anew for every frame.
void BM_ProtobufEncode(benchmark::State& state)
{
    const atrium_bench::Frame f = protoFrame();
    std::string out;
    for (auto _ : state) {
        out.clear();
        f.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    }
    report(state, out.size());
}

void BM_ProtobufDecode(benchmark::State& state)
{
    std::string bytes;
    protoFrame().SerializeToString(&bytes);
    // Reused across iterations: parsing clears the old content first, but protobuf can keep the
    // memory of earlier messages for the next ones.
    atrium_bench::Frame f;
    for (auto _ : state) {
        if (!f.ParseFromString(bytes) || f.commands_size() != kCommands)
            state.SkipWithError("parse failed");
        // Index 3 is the chat, the fourth command added by protoFrame.
        benchmark::DoNotOptimize(f.commands(3).chat().text().data());
    }
    report(state, bytes.size());
}

// Filled by position, so the order must be that of the fields in plain::ClassIds. The callers
// register the common commands before they ask for the ids.
plain::ClassIds plainIds()
{
    return {CmSrvInfo::runtimeClass().classId, CmJoinGameCmd::runtimeClass().classId,
            CmUserInfoOp::runtimeClass().classId, CmChat::runtimeClass().classId,
            CmThrownMsg::runtimeClass().classId};
}

// Copies the values out of OurCommands, so that both codecs encode the same data. The info's word
// and the notice's text2 keep their defaults; the comparison in BM_PlainEncode would show if our
// frame held something else there.
plain::Frame plainFrame()
{
    OurCommands c;
    plain::Frame f;
    f.userId = 100042;
    // Follows the member order of plain::SrvInfo, where chairId comes before port; on the wire the
    // port comes first.
    f.srv = {c.srv.m_srvAddress, c.srv.chairId, c.srv.srvPort, c.srv.m_ticket.text()};
    f.join = {c.join.m_nChairId, c.join.m_index, c.join.m_checkString.text()};
    f.info.requestId = c.info.requestId, f.info.sourceId = c.info.sourceId;
    f.info.userId = c.info.m_userId, f.info.mask = c.info.m_mask, f.info.picture = c.info.m_picture;
    f.info.nickname = c.info.m_nikeName.text(), f.info.sex = c.info.m_sex, f.info.level = c.info.m_level;
    f.info.experience = c.info.m_empiricalValue, f.info.model = c.info.m_modelId, f.info.clothes = c.info.m_clothesId;
    f.info.gold = c.info.m_goldCredit, f.info.wealth2 = c.info.m_wealth2;
    // Copies the whole source array, which must not hold more than the seven words of plain::Chat.
    std::copy(std::begin(c.chat.m_words), std::end(c.chat.m_words), f.chat.words);
    f.chat.name = c.chat.m_name.text(), f.chat.text = c.chat.m_text.text(), f.chat.tail = c.chat.m_tail;
    f.notice.msgId = c.notice.m_msgId, f.notice.text1 = c.notice.text1.text();
    return f;
}

void BM_PlainEncode(benchmark::State& state)
{
    registerCommonCommands();
    const plain::ClassIds ids = plainIds();
    const plain::Frame f = plainFrame();
    // plain::encode writes through a raw pointer without checking bounds, so the buffer needs the
    // full kMaxFrame bytes.
    uint8_t out[plain::kMaxFrame];
    size_t n = 0;
    for (auto _ : state) {
        n = plain::encode(f, ids, out);
        benchmark::DoNotOptimize(out);
    }
    // Checked after the loop, so it costs no measured time. This is what ties the two codecs
    // together: if the wire format changes in only one of them, the benchmark fails here.
    if (std::vector<uint8_t>(out, out + n) != ourFrameBytes())
        state.SkipWithError("the plain codec wrote other bytes than ours");
    report(state, n);
}

void BM_PlainDecode(benchmark::State& state)
{
    registerCommonCommands();
    const plain::ClassIds ids = plainIds();
    const std::vector<uint8_t> frame = ourFrameBytes();
    // Kept across iterations, so the strings can reuse the room they got for the first frame.
    plain::Frame f;
    for (auto _ : state) {
        // Takes the frame with its header, since plain::decode skips the first six bytes itself.
        if (!plain::decode(frame.data(), frame.size(), ids, f))
            state.SkipWithError("plain decode failed");
        benchmark::DoNotOptimize(f.chat.text.data());
    }
    report(state, frame.size());
}

// Ours and plain taking turns in one run, in rounds of a few hundred frames
// each, so that both meet the same load of a shared machine. The counters are
// the mean time per frame of each, the median of the rounds' ratios, and the
// fastest round of each with their ratio (the least disturbed figures).
template <typename Ours, typename Plain>
void sideBySide(benchmark::State& state, Ours ours, Plain plain)
{
    using Clock = std::chrono::steady_clock;
    // Long enough that the two clock reads of a turn hardly count per frame, and short enough that
    // both turns of a round fall close together in time.
    constexpr int kFramesPerTurn = 256;
    std::vector<double> ratios;
    double oursTotal = 0, plainTotal = 0;
    // Larger than any real turn, so the first round always replaces it.
    double oursBest = 1e300, plainBest = 1e300;
    bool oursFirst = true;
    for (auto _ : state) {
        double took[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            // With oursFirst true, turn 0 gives true == true, ours, and turn 1 gives false ==
            // true, plain. With oursFirst false, turn 0 is plain and turn 1 is ours.
            const bool isOurs = (turn == 0) == oursFirst;
            const auto start = Clock::now();
            for (int i = 0; i < kFramesPerTurn; ++i)
                if (!(isOurs ? ours() : plain()))
                    state.SkipWithError("a frame failed");
            took[isOurs ? 0 : 1] = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        }
        // Swaps the order for the next round, so that neither codec steadily gains or loses by
        // running first.
        oursFirst = !oursFirst;
        oursTotal += took[0];
        plainTotal += took[1];
        oursBest = std::min(oursBest, took[0]);
        plainBest = std::min(plainBest, took[1]);
        // Taken within one round, so a slow spell of the machine that hits both turns largely
        // cancels out.
        ratios.push_back(took[0] / took[1]);
    }
    std::sort(ratios.begin(), ratios.end());
    // One iteration is a full turn of each codec, so 10 iterations are 2560 frames of ours and
    // 2560 of plain. The library's own time per iteration covers both turns together; the counters
    // hold the figures per frame.
    const double frames = double(state.iterations()) * kFramesPerTurn;
    state.counters["ours_ns"] = oursTotal / frames;
    state.counters["plain_ns"] = plainTotal / frames;
    // The middle of the sorted ratios, or the upper of the two middle ones for an even count: of
    // four ratios, index 2, the third.
    state.counters["ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    state.counters["ours_best_ns"] = oursBest / kFramesPerTurn;
    state.counters["plain_best_ns"] = plainBest / kFramesPerTurn;
    // Both are times of a whole turn, so the number of frames cancels out.
    state.counters["best_ratio"] = oursBest / plainBest;
}

void BM_EncodeSideBySide(benchmark::State& state)
{
    registerCommonCommands();
    OurCommands commands;
    CzMessage m;
    CzByteStream out(512);
    const plain::ClassIds ids = plainIds();
    const plain::Frame f = plainFrame();
    uint8_t plainOut[plain::kMaxFrame];
    sideBySide(
        state,
        [&] { return encodeOurs(m, commands, out); },
        [&] {
            // Both the returned size and the written buffer are marked as used, so the compiler
            // cannot leave the encoding out.
            benchmark::DoNotOptimize(plain::encode(f, ids, plainOut));
            benchmark::DoNotOptimize(plainOut);
            return true;
        });
}

// Both codecs decode the very same bytes, made once by our encoder before the timing starts.
void BM_DecodeSideBySide(benchmark::State& state)
{
    registerCommonCommands();
    const plain::ClassIds ids = plainIds();
    const std::vector<uint8_t> frame = ourFrameBytes();
    CzMessage m;
    plain::Frame f;
    sideBySide(
        state, [&] { return oursDecode(m, frame); },
        [&] {
            // The result is handed back to sideBySide, which reports a failed frame; the text is
            // marked as used first, so the decoding is kept.
            const bool ok = plain::decode(frame.data(), frame.size(), ids, f);
            benchmark::DoNotOptimize(f.chat.text.data());
            return ok;
        });
}

// Registration order is the order of running and of the printed rows: first the encoders, then the
// decoders, and last the paired runs.
BENCHMARK(BM_OursEncode);
BENCHMARK(BM_PlainEncode);
BENCHMARK(BM_ProtobufEncode);
BENCHMARK(BM_OursDecode);
BENCHMARK(BM_OursReceive);
BENCHMARK(BM_PlainDecode);
BENCHMARK(BM_ProtobufDecode);
BENCHMARK(BM_EncodeSideBySide);
BENCHMARK(BM_DecodeSideBySide);

}
