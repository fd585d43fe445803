-- The framework's own answers that are no views.
local http = require "luci.http"

local M = {}

function M.statvfs()
  local root = require("posix.sys.statvfs").statvfs("/")
  http.header("Content-Type", "application/json")
  http.write(require("cjson").encode {
    blocks = root.f_blocks, bfree = root.f_bfree, frsize = root.f_frsize,
  })
end

function M.logout()
  require("luci.session").log_out()
  http.redirect(http.getenv("SCRIPT_NAME"))
end

return M
