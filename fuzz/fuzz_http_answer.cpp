// An answer to a POST, read as it comes off the connection. The first byte
// picks the size of the pieces it arrives in and whether the connection ends
// after it; read in pieces, it must read exactly as read whole.
#include "cash_api/single_post.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using ledravine::AnswerParse;
using ledravine::HttpAnswerReader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + (data[0] & 0x3f);
    const bool closed = (data[0] & 0x40) != 0;
    const QByteArrayView answer(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    HttpAnswerReader whole;
    const AnswerParse wholeResult = whole.read(answer, closed);
    HttpAnswerReader pieces;
    for (qsizetype at = 0; at < answer.size(); at += piece)
        pieces.read(answer.sliced(at, qMin(piece, answer.size() - at)), false);
    const AnswerParse piecesResult = pieces.read({}, closed);

    if (wholeResult != piecesResult)
        std::abort();
    if (wholeResult == AnswerParse::Complete
        && (whole.answer().status != pieces.answer().status || whole.answer().body != pieces.answer().body))
        std::abort();
    return 0;
}
