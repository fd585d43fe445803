-- The compiled catalogue: its texts, each padded to whole words, an index sorted by key, and the
-- offset of that index. An index entry is four big-endian words: the key, the number of plural
-- forms, and the text's offset and length.
local bit = require "bit"
local xor, left, right = bit.bxor, bit.lshift, bit.rshift

local M = {}

local function word(number)
  return string.char(right(number, 24), right(number, 16) % 256, right(number, 8) % 256, number % 256)
end

local function word_at(bytes, offset)
  local a, b, c, d = bytes:byte(offset + 1, offset + 4)
  return ((a * 256 + b) * 256 + c) * 256 + d
end

local function signed(byte) return byte < 128 and byte or byte - 256 end

-- The number under which a source text is filed.
function M.key(text)
  local key = #text
  local function mix(added, up, extra, down)
    key = key + added
    key = xor(key, left(key, up), extra)
    key = key + right(key, down)
  end
  for at = 1, #text, 4 do
    local a, b, c, d = text:byte(at, at + 3)
    if d then
      mix(a + b * 256, 16, left(c + d * 256, 11), 11)
    elseif c then
      mix(a + b * 256, 16, left(signed(c), 18), 11)
    elseif b then
      mix(a + b * 256, 11, 0, 17)
    else
      mix(signed(a), 10, 0, 1)
    end
  end
  mix(0, 3, 0, 5)
  mix(0, 4, 0, 17)
  mix(0, 25, 0, 6)
  return key % 2 ^ 32
end

-- A catalogue of entries { key, forms, text }.
function M.encode(entries)
  local texts, index, offset = {}, {}, 0
  for at, entry in ipairs(entries) do
    texts[at] = entry.text .. ("\0"):rep(-#entry.text % 4)
    index[at] = word(entry.key) .. word(entry.forms) .. word(offset) .. word(#entry.text)
    offset = offset + #texts[at]
  end
  table.sort(index, function(a, b) return word_at(a, 0) < word_at(b, 0) end)
  return table.concat(texts) .. table.concat(index) .. word(offset)
end

function M.find(catalogue, key)
  local first = word_at(catalogue, #catalogue - 4)
  local low, high = 0, (#catalogue - 4 - first) / 16 - 1
  while low <= high do
    local middle = math.floor((low + high) / 2)
    local entry = first + 16 * middle
    local found = word_at(catalogue, entry)
    if found == key then
      local offset = word_at(catalogue, entry + 8)
      return catalogue:sub(offset + 1, offset + word_at(catalogue, entry + 12))
    end
    if found < key then low = middle + 1 else high = middle - 1 end
  end
end

return M
