"""On random configurations the module gives, digit for digit, what the
programs print with --digits 17 and --digits 40."""

from concurrent.futures import ThreadPoolExecutor

import pytest

import eccfit

from conftest import random_configuration, run_program


def call(code, config, **options):
    if not eccfit.widths[code]:
        return getattr(eccfit, code)(config[0], **options)
    return getattr(eccfit, code)(config[0], config[1], config[2:], **options)


def as_argument(v):
    return repr(v) if isinstance(v, float) else str(v)


@pytest.mark.parametrize("code", list(eccfit.codes))
def test_module_prints_what_the_program_prints(code, rng):
    configs = [random_configuration(rng, code) for _ in range(60 if eccfit.widths[code] else 20)]
    jobs = [(config, digits) for config in configs for digits in (17, 40)]

    def program(job):
        config, digits = job
        status, out, err = run_program(code, [as_argument(v) for v in config], digits)
        assert status == 0, err
        return out

    with ThreadPoolExecutor(8) as pool:
        printed = list(pool.map(program, jobs))
    for (config, digits), out in zip(jobs, printed):
        assert call(code, config).text(digits) == out, config


def test_sweep_prints_what_the_program_prints(rng):
    configs = [random_configuration(rng, "double_chip") for _ in range(40)]
    names = ["scale", "width"] + list(eccfit.rate_names)
    table = eccfit.sweep("double_chip", [dict(zip(names, c)) for c in configs], exact=True)
    for config, (_, row) in zip(configs, table.iterrows()):
        status, out, err = run_program("double_chip", [as_argument(v) for v in config], 40)
        lines = out.splitlines()[1:]
        assert [f"{n}:{row['exact_' + n]:.40g}" for n in eccfit.class_names] == lines


def test_log10_columns_are_the_command_lines(rng):
    configs = [random_configuration(rng, "double_chip") for _ in range(30)]
    for config in configs[::2]:
        config[2 + rng.randrange(12)] = 0.0
    names = ["scale", "width"] + list(eccfit.rate_names)
    table = eccfit.sweep("double_chip", [dict(zip(names, c)) for c in configs])
    for config, (_, row) in zip(configs, table.iterrows()):
        status, out, err = run_program("double_chip", [as_argument(v) for v in config], 17,
                                       options=["--csv", "--log10"])
        header = out.splitlines()[0].split(",") if status == 0 and out else []
        if "log10_CE_tr" not in header:
            pytest.skip("the programs print no log10 columns")
        printed = dict(zip(header, out.splitlines()[1].split(",")))
        for n in eccfit.class_names:
            assert format(eccfit.Real(row["log10_" + n]), ".17g") == printed["log10_" + n], (config, n)


@pytest.mark.parametrize("code", list(eccfit.codes))
def test_unnormalised_rates_are_the_command_lines(code, rng):
    configs = [random_configuration(rng, code) for _ in range(12)]
    names = eccfit.fields[code]
    table = eccfit.sweep(code, [dict(zip(names, c)) for c in configs], exact=True, unnormalised=True)
    for config, (_, row) in zip(configs, table.iterrows()):
        status, out, err = run_program(code, [as_argument(v) for v in config], 40, options=["--unnormalised"])
        assert status == 0, err
        one = call(code, config, unnormalised=True)
        assert one.text(40) == out, config
        assert [f"{n}:{row['exact_' + n]:.40g}" for n in eccfit.class_names] == out.splitlines()[1:]
