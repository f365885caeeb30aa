/*
 * Unpacks one archive item on the fly. Open reads the item's info, opens the library's raw stream
 * and, for an encrypted item, builds the keys and checks the password byte. Read then pulls 16 KB
 * chunks through Fill, which decrypts them, and copies or inflates them into the caller's buffer
 * while keeping a running CRC, never past the item's stated uncompressed size. Once that size is
 * reached Finish proves the deflate stream ends exactly there and compares the CRC; the destructor
 * ends inflate and closes the item only as far as Open got.
 */
#include "archive/ZipItemDecoder.h"

#include "archive/ZipArchive.h"

#include <cstring>

namespace ZvUI {

namespace {

constexpr unsigned int kInputSize = 0x4000;
constexpr unsigned int kCryptHeaderSize = 12;

// --- traditional PKWARE encryption ---

void UpdateKeys(DWORD keys[3], const z_crc_t* table, BYTE c)
{
    // keys[1] wraps modulo 2^32 as a DWORD; the table is zlib's CRC-32 table, so keys[0] and
    // keys[2] advance like a CRC over the bytes fed in.
    keys[0] = table[(keys[0] ^ c) & 0xff] ^ (keys[0] >> 8);
    keys[1] = (keys[1] + (keys[0] & 0xff)) * 134775813u + 1;
    keys[2] = table[(keys[2] ^ (keys[1] >> 24)) & 0xff] ^ (keys[2] >> 8);
}

BYTE DecryptByte(DWORD keys[3], const z_crc_t* table, BYTE c)
{
    // The keystream byte comes from keys[2] alone; the keys are then advanced with the plain byte,
    // so bytes must be decrypted strictly in order.
    const DWORD temp = (keys[2] | 2) & 0xffff;
    const BYTE plain = c ^ static_cast<BYTE>((temp * (temp ^ 1)) >> 8);
    UpdateKeys(keys, table, plain);
    return plain;
}

void InitKeys(DWORD keys[3], const z_crc_t* table, const char* password)
{
    // The scheme's fixed starting keys, then one update per password byte up to the terminator.
    keys[0] = 305419896u;
    keys[1] = 591751049u;
    keys[2] = 878082192u;
    for (const char* p = password; *p; ++p)
        UpdateKeys(keys, table, static_cast<BYTE>(*p));
}

} // namespace

CZipItemDecoder::CZipItemDecoder(unzFile archive) : m_archive(archive) {}

CZipItemDecoder::~CZipItemDecoder()
{
    if (m_inflating)
        inflateEnd(&m_stream);
    if (m_fileOpen)
        unzCloseCurrentFile(m_archive);
}

DWORD CZipItemDecoder::Open(const char* password)
{
    unz_file_info info = {};
    if (unzGetCurrentFileInfo(m_archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZR_CORRUPT;
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return ZR_FLATE;

    // Raw mode hands over the bytes as stored; decryption and inflate happen here, so the
    // CRC can be checked against what the caller actually receives.
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(m_archive, &method, &level, 1) != UNZ_OK)
        return ZR_CORRUPT;
    m_fileOpen = true;
    m_method = info.compression_method;
    m_expectedCrc = info.crc;
    // m_leftOut counts the bytes still owed to the caller and caps every Read.
    m_leftOut = info.uncompressed_size;
    m_crc = crc32(0, nullptr, 0);
    m_input.reset(new Bytef[kInputSize]);

    m_encrypted = (info.flag & 1) != 0;
    if (m_encrypted) {
        if (!password)
            return ZR_PASSWORD;
        const z_crc_t* table = get_crc_table();
        InitKeys(m_keys, table, password);
        BYTE header[kCryptHeaderSize];
        // In raw mode the 12-byte encryption header is the first data read, ahead of the item's
        // stored or deflated bytes.
        if (unzReadCurrentFile(m_archive, header, kCryptHeaderSize) != static_cast<int>(kCryptHeaderSize))
            return ZR_CORRUPT;
        BYTE last = 0;
        // All 12 bytes are decrypted so the keys stand right for the data; only the last one is
        // checked.
        for (BYTE b : header)
            last = DecryptByte(m_keys, table, b);
        // With a data descriptor the CRC was unknown when the header was made, so the
        // check byte is the high byte of the DOS time instead.
        const BYTE check = (info.flag & 8) ? static_cast<BYTE>((info.dosDate >> 8) & 0xff)
                                           : static_cast<BYTE>(info.crc >> 24);
        if (last != check)
            return ZR_PASSWORD;
    }

    if (m_method == Z_DEFLATED) {
        // Negative window bits select raw deflate, without zlib header or trailer, as items store
        // it.
        if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
            return ZR_FLATE;
        m_inflating = true;
    }
    return ZR_OK;
}

int CZipItemDecoder::Fill()
{
    const int got = unzReadCurrentFile(m_archive, m_input.get(), kInputSize);
    if (got < 0)
        return kReadFailed;
    if (m_encrypted) {
        const z_crc_t* table = get_crc_table();
        for (int i = 0; i < got; ++i)
            m_input[i] = DecryptByte(m_keys, table, m_input[i]);
    }
    m_stream.next_in = m_input.get();
    m_stream.avail_in = static_cast<uInt>(got);
    return got;
}

int CZipItemDecoder::Read(void* buffer, unsigned int size, bool* atEnd)
{
    *atEnd = false;
    if (m_finished) {
        *atEnd = true;
        return 0;
    }
    auto* out = static_cast<Bytef*>(buffer);
    unsigned int produced = 0;
    while (produced < size && m_leftOut > 0) {
        if (m_stream.avail_in == 0) {
            const int got = Fill();
            if (got < 0)
                return got;
            // No data left while bytes are still owed means the item is shorter than its size
            // says.
            if (got == 0)
                return Broken(kBadData);
        }
        uInt room = size - produced;
        // room never exceeds what is owed, so inflate can never write past the stated size.
        if (room > m_leftOut)
            room = static_cast<uInt>(m_leftOut);
        uInt n = 0;
        if (m_method == 0) {
            n = room < m_stream.avail_in ? room : m_stream.avail_in;
            std::memcpy(out + produced, m_stream.next_in, n);
            m_stream.next_in += n;
            m_stream.avail_in -= n;
        } else {
            m_stream.next_out = out + produced;
            m_stream.avail_out = room;
            const int z = inflate(&m_stream, Z_NO_FLUSH);
            n = room - m_stream.avail_out;
            // A stream that ends while bytes are still owed is short; Z_BUF_ERROR with empty input
            // only asks for the next chunk, which the next pass fetches.
            if (z == Z_STREAM_END) {
                m_streamEnded = true;
                if (n != m_leftOut)
                    return Broken(kBadData);
            } else if (z != Z_OK && !(z == Z_BUF_ERROR && m_stream.avail_in == 0)) {
                return Broken(kBadData);
            }
        }
        m_crc = crc32(m_crc, out + produced, n);
        produced += n;
        m_leftOut -= n;
    }
    // Finish runs in the same call that delivers the last byte, so atEnd comes with bytes: a
    // 100-byte item read with size 64 returns 64, then 36 with atEnd.
    if (m_leftOut == 0) {
        const int r = Finish();
        if (r < 0)
            return r;
        m_finished = true;
        *atEnd = true;
    }
    return static_cast<int>(produced);
}

// Every byte promised has been delivered: the deflate stream must end here, without a
// single byte more, and the data must match the stored CRC.
int CZipItemDecoder::Finish()
{
    while (m_method == Z_DEFLATED && !m_streamEnded) {
        if (m_stream.avail_in == 0) {
            const int got = Fill();
            if (got < 0)
                return got;
            if (got == 0)
                return Broken(kBadData);
        }
        // A one-byte window: any byte inflate writes is data beyond the stated size, which counts
        // as broken.
        Bytef extra = 0;
        m_stream.next_out = &extra;
        m_stream.avail_out = 1;
        const int z = inflate(&m_stream, Z_NO_FLUSH);
        if (m_stream.avail_out == 0)
            return Broken(kBadData);
        if (z == Z_STREAM_END)
            m_streamEnded = true;
        else if (z != Z_OK && !(z == Z_BUF_ERROR && m_stream.avail_in == 0))
            return Broken(kBadData);
    }
    // For a stored item this CRC check is all Finish does.
    return m_crc == m_expectedCrc ? 0 : Broken(kBadCrc);
}

} // namespace ZvUI
