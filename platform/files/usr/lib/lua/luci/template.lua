-- The framework's views: markup with <% code %>, <%= an escaped value %>, <%: a translated text %>
-- and <%+ another view %>.
local http = require "luci.http"
local i18n = require "luci.i18n"
local util = require "luci.util"

local M = {}

local STATEMENTS = {
  [""] = function(code) return code end,
  ["="] = function(code) return ("write(escape(%s))"):format(code) end,
  [":"] = function(text) return ("write(escape(translate(%q)))"):format(text) end,
  ["+"] = function(name) return ("render(%q)"):format(name) end,
}

local function compile(source)
  return ((source .. "<%%>"):gsub("(.-)<%%([=:+]?)(.-)%%>", function(markup, kind, content)
    return (markup ~= "" and ("write(%q) "):format(markup) or "") .. STATEMENTS[kind](content) .. " "
  end))
end

function M.render(name, values)
  local source = assert(util.read_file("/usr/lib/lua/luci/view/" .. name .. ".htm"), name)
  local scope = setmetatable(values or {}, { __index = _G })
  scope.write, scope.escape = http.write, util.escape
  scope.render, scope.translate = M.render, i18n.translate
  setfenv(assert(loadstring(compile(source), name)), scope)()
end

return M
