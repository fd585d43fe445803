-- The login. A session is a file that is named like its cookie, and lives while it is used.
local http = require "luci.http"
local util = require "luci.util"

local M = {}

local SESSIONS_DIR = "/var/run/web-sessions"
local IDLE_LIMIT_SECONDS = 3600

local function is_fresh(path)
  local last_used = tonumber(util.read_file(path) or "")
  return last_used ~= nil and math.abs(os.time() - last_used) < IDLE_LIMIT_SECONDS
end

local function refresh(path)
  -- A request beside this one must never find the file empty.
  local file = assert(io.open(path, "r+") or io.open(path, "w"))
  file:write(os.time())
  file:close()
end

local function session_path()
  local token = ("; " .. (http.getenv("HTTP_COOKIE") or "")):match("; sysauth=(%x+)")
  return token and SESSIONS_DIR .. "/" .. token
end

local function set_cookie(value)
  -- Only the browser knows whether its own end is encrypted: the lab forwards plain HTTP.
  local secure = (http.getenv("HTTP_ORIGIN") or ""):find("^https:") and "; Secure" or ""
  http.header("Set-Cookie", ("sysauth=%s; Path=%s; HttpOnly; SameSite=Strict%s"):format(
    value, http.getenv("SCRIPT_NAME"), secure))
end

local function is_root_password(password)
  local hash = ("\n" .. (util.read_file("/etc/shadow") or "")):match("\nroot:([^:]*)")
  if hash == "" then return password == "" end
  return hash ~= nil and require("posix.unistd").crypt(password, hash) == hash
end

function M.is_valid()
  local path = session_path()
  if not (path and is_fresh(path)) then return false end
  refresh(path)
  return true
end

function M.log_in(user, password)
  if user ~= "root" or not password or not is_root_password(password) then return false end
  require("posix.sys.stat").mkdir(SESSIONS_DIR, tonumber("700", 8))
  for _, path in ipairs(util.glob(SESSIONS_DIR .. "/*")) do
    if not is_fresh(path) then os.remove(path) end
  end
  local token = ("%02x"):rep(16):format(util.read_file("/dev/urandom", 16):byte(1, 16))
  refresh(SESSIONS_DIR .. "/" .. token)
  set_cookie(token)
  return true
end

function M.log_out()
  os.remove(session_path())
  set_cookie("; Max-Age=0")
end

return M
