-- compile_catalogue.lua SOURCE.po TARGET.lmo: the framework's catalogue compiler.
package.path = arg[0]:gsub("[^/]*$", "") .. "../files/usr/lib/lua/?.lua"
local lmo = require "luci.lmo"

local source, target = ...

local function die(message)
  io.stderr:write(source, ": ", message, "\n")
  os.exit(1)
end

local function read_messages()
  local messages, field = {}, nil
  for line in io.lines(source) do
    local keyword, text = line:match('^(%a*) ?"(.*)"$')
    if keyword == "msgid" then messages[#messages + 1] = { msgid = "", msgstr = "" } end
    if keyword then
      field = keyword ~= "" and keyword or field
      local message = messages[#messages]
      message[field] = message[field] .. text:gsub("\\(.)", { n = "\n", ['"'] = '"', ["\\"] = "\\" })
    elseif not (line:find("^#") or line == "") then
      die("cannot read: " .. line)
    end
  end
  return messages
end

-- What a translation must keep, and in the same order.
local function skeleton(text)
  local marks = {}
  for mark in text:gmatch("%%[sd]") do marks[#marks + 1] = mark end
  for tag in text:gmatch("<.->") do marks[#marks + 1] = tag end
  return table.concat(marks)
end

local entries, sources = {}, {}
for _, message in ipairs(read_messages()) do
  local key = lmo.key(message.msgid)
  if message.msgid == "" then
    entries[#entries + 1] = { key = 0, forms = 0, text = message.msgstr:match("Plural%-Forms: ([^\n]*)") }
  elseif sources[key] then
    die(("'%s' has the key of '%s'"):format(message.msgid, sources[key]))
  elseif message.msgstr == "" or skeleton(message.msgid) ~= skeleton(message.msgstr) then
    die(("the translation of '%s' is empty, or has other placeholders or tags"):format(message.msgid))
  else
    entries[#entries + 1] = { key = key, forms = 1, text = message.msgstr }
  end
  sources[key] = message.msgid
end

local file = assert(io.open(target, "wb"))
assert(file:write(lmo.encode(entries)))
assert(file:close())
