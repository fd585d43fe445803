-- The choice of the language, and the lookup in all of its catalogues.
local util = require "luci.util"

local M = { context = { lang = "en" } }

local catalogues

-- `accepted` is the browser's list, which has the language that it likes best in front.
function M.choose_language(accepted)
  local settings = util.output_of("exec uci -q show luci")
  local fixed = settings:match("luci%.main%.lang='(%a+)'") or "auto"
  for language in ((fixed == "auto" and accepted or fixed) .. ","):gmatch("(%a+)[^,]*,") do
    language = language:lower()
    if language == "en" or settings:find("luci.languages." .. language .. "=", 1, true) then
      M.context.lang = language
      return
    end
  end
end

function M.translate(text)
  local lmo = require "luci.lmo"
  if not catalogues then
    catalogues = util.glob("/usr/lib/lua/luci/i18n/*." .. M.context.lang .. ".lmo")
    for at, path in ipairs(catalogues) do catalogues[at] = util.read_file(path) end
  end
  for _, catalogue in ipairs(catalogues) do
    local found = lmo.find(catalogue, lmo.key(text))
    if found then return found end
  end
  return text
end

return M
