// The calculator page: the fields become the programs' command line, the
// module runs it, and its standard output is shown as the programs print
// it. The query string holds the fields, so that a link reproduces a run.
"use strict";

// The codes come from codes.js, which the build writes from the registry:
// [{ key, program, banner, widths }], in the registry's order.
const code_of = Object.fromEntries(codes.map((c) => [c.key, c]));
// A link made when the SECDED code went by its program's name.
const old_keys = { bitwise: "secded" };
const rate_names = [];
for (let mode = 0; mode < 6; mode++) rate_names.push("tr" + mode, "pr" + mode);
const $ = (id) => document.getElementById(id);

function build_code_fields() {
  for (const c of codes) $("code").add(new Option(`${c.banner} (${c.program})`, c.key));
}

// The width choices of the code chosen, keeping the width chosen when the
// code takes it too.
function build_width_field() {
  const select = $("width"), widths = code_of[$("code").value].widths;
  const kept = select.value;
  select.length = 0;
  for (const w of widths) select.add(new Option(w));
  if (widths.includes(kept)) select.value = kept;
}

function build_rate_fields() {
  const table = $("rates");
  for (let mode = 0; mode < 6; mode++) {
    const row = table.insertRow();
    row.insertCell().textContent = "mode " + mode;
    for (const kind of ["tr", "pr"]) {
      const cell = row.insertCell();
      const name = kind + mode;
      cell.innerHTML = `<label>${kind === "tr" ? "transient" : "permanent"} <input id="${name}" name="${name}" value="1"></label>` +
        `<span class="error" id="${name}_error"></span>`;
    }
  }
}

function field_names(code) {
  const names = ["code", "digits", "scale"];
  return code_of[code].widths.length ? names.concat(["width"], rate_names) : names;
}

function read_query() {
  const query = new URLSearchParams(location.search);
  const code = query.get("code");
  if (code !== null && code_of[old_keys[code] || code]) $("code").value = old_keys[code] || code;
  build_width_field();
  for (const [name, value] of query) {
    if (name === "code") continue;
    const field = $(name);
    if (field && (field.tagName !== "SELECT" || [...field.options].some((o) => o.value === value))) field.value = value;
  }
}

function write_query() {
  const query = new URLSearchParams();
  for (const name of field_names($("code").value)) {
    const value = $(name).value;
    if (name !== "digits" || value !== "") query.set(name, value);
  }
  history.replaceState(null, "", "?" + query.toString());
}

// The command line the fields stand for; the numbers after "--", as a
// shell would hand over "-1".
function command_line() {
  const code = $("code").value;
  const args = [code_of[code].program];
  if ($("digits").value !== "") args.push("--digits", $("digits").value);
  args.push("--", $("scale").value);
  if (code_of[code].widths.length) {
    args.push($("width").value);
    for (const name of rate_names) args.push($(name).value);
  }
  return args;
}

let module_bytes = null;

// One run of the module: a fresh instance each time, as each run of a
// program is a fresh process. Standard output and error arrive a byte at
// a time and are decoded as the programs' UTF-8.
async function run(args) {
  if (!module_bytes) module_bytes = await (await fetch("eccfit_web.wasm")).arrayBuffer();
  const out = [], err = [];
  let status = null;
  await new Promise((resolve) => {
    eccfit_module({
      arguments: args,
      wasmBinary: module_bytes,
      stdin: () => null,
      stdout: (c) => { if (c !== null && c !== undefined) out.push(c & 255); },
      stderr: (c) => { if (c !== null && c !== undefined) err.push(c & 255); },
      onExit: (code) => { status = code; resolve(); },
      quit: (code) => { status = code; resolve(); },
    }).then(() => setTimeout(resolve, 0), () => setTimeout(resolve, 0));
  });
  const text = (bytes) => new TextDecoder().decode(new Uint8Array(bytes));
  return { out: text(out), err: text(err), status: status === null ? 0 : status };
}

// The field a message is about: the one whose value it quotes, or the
// one at the field number it gives; the scale factor otherwise.
function field_of(message, names) {
  for (const name of names) {
    const value = $(name).value;
    if (name !== "code" && value !== "" && message.includes("'" + value + "'")) return name;
  }
  const at = /field (\d+) of/.exec(message);
  if (at) {
    const n = Number(at[1]);
    const order = ["scale", "width"].concat(rate_names);
    if (n >= 1 && n <= order.length) return order[n - 1];
  }
  if (/digits/.test(message)) return "digits";
  return "scale";
}

const labels = ["CE_tr", "CE_pr", "DUE_tr", "DUE_pr", "SDC_tr", "SDC_pr"];

// The six rates as bars on a decimal logarithmic scale.
function draw_chart(output) {
  const svg = $("chart");
  const values = labels.map((label) => {
    const m = new RegExp("^" + label + ":(.*)$", "m").exec(output);
    return m ? { label, text: m[1], value: Number(m[1]) } : { label, text: "", value: NaN };
  });
  const logs = values.filter((v) => v.value > 0 && isFinite(v.value)).map((v) => Math.log10(v.value));
  const lo = logs.length ? Math.floor(Math.min(...logs)) - 1 : 0;
  const hi = logs.length ? Math.max(Math.ceil(Math.max(...logs)), lo + 1) : 1;
  const width = 640, height = 260, left = 50, bottom = 40, top = 10;
  const y = (l) => top + (height - top - bottom) * (1 - (l - lo) / (hi - lo));
  let parts = [];
  const step = Math.max(1, Math.ceil((hi - lo) / 8));
  for (let l = lo; l <= hi; l += step) {
    parts.push(`<line x1="${left}" x2="${width}" y1="${y(l)}" y2="${y(l)}" stroke="#ddd"/>`);
    parts.push(`<text x="${left - 6}" y="${y(l) + 4}" text-anchor="end">1e${l}</text>`);
  }
  const slot = (width - left) / values.length;
  values.forEach((v, i) => {
    const x = left + i * slot + slot * 0.15, w = slot * 0.7;
    if (v.value > 0 && isFinite(v.value)) {
      const top_y = y(Math.log10(v.value));
      const fill = v.label.startsWith("CE") ? "#4a7" : v.label.startsWith("DUE") ? "#e90" : "#c33";
      parts.push(`<rect x="${x}" y="${top_y}" width="${w}" height="${y(lo) - top_y}" fill="${fill}"><title>${v.label} ${v.text}</title></rect>`);
    }
    parts.push(`<text x="${x + w / 2}" y="${height - bottom + 16}" text-anchor="middle">${v.label}</text>`);
    const short = isFinite(v.value) && v.value !== 0 ? v.value.toPrecision(3) : v.text;
    parts.push(`<text x="${x + w / 2}" y="${height - bottom + 32}" text-anchor="middle">${short}</text>`);
  });
  svg.innerHTML = parts.join("");
}

let pending = null;

async function update() {
  const code = $("code").value;
  build_width_field();
  $("width_box").hidden = $("rates_box").hidden = !code_of[code].widths.length;
  write_query();
  const args = command_line();
  const mine = (pending = {});
  const result = await run(args);
  if (mine !== pending) return;  // a newer run has started
  for (const e of document.querySelectorAll(".error")) e.textContent = "";
  $("output").textContent = result.out;
  // The first line of standard error is the message; the usage follows it.
  const message = result.err.split("\n")[0];
  $("status").textContent = result.status === 0 ? "" : "exit status " + result.status;
  if (message) $(field_of(message, field_names(code)) + "_error").textContent = message;
  draw_chart(result.out);
  document.body.dataset.done = String(Number(document.body.dataset.done || 0) + 1);
}

build_code_fields();
build_rate_fields();
read_query();
for (const element of document.querySelectorAll("input, select")) element.addEventListener("input", update);
update();
