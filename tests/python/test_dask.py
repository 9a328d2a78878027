"""The example's sweep on a Dask cluster of two worker processes gives the
table the local sweep gives."""

import importlib.util

import pandas as pd
import pytest

import eccfit

from conftest import source

distributed = pytest.importorskip("distributed")


def example():
    found = importlib.util.spec_from_file_location("dask_sweep", source / "examples" / "dask_sweep.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def test_cluster_sweep_is_the_local_sweep():
    dask_sweep = example()
    table = dask_sweep.study().iloc[::10].reset_index(drop=True)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        remote = dask_sweep.distributed_sweep(client, "double_chip", table, chunk_rows=50)
        remote_exact = dask_sweep.distributed_sweep(client, "double_chip", table, chunk_rows=64, exact=True)
    pd.testing.assert_frame_equal(remote, eccfit.sweep("double_chip", table))
    local_exact = eccfit.sweep("double_chip", table, exact=True)
    pd.testing.assert_frame_equal(remote_exact.astype(str), local_exact.astype(str))
    assert (remote_exact["exact_SDC_tr"].map(lambda x: format(x, ".40g")) ==
            local_exact["exact_SDC_tr"].map(lambda x: format(x, ".40g"))).all()


def test_a_dask_frame_gives_a_dask_frame(monkeypatch):
    import dask.dataframe as dd

    dask_sweep = example()
    table = dask_sweep.study().iloc[::20].reset_index(drop=True)
    parts = dd.from_pandas(table, npartitions=4)
    # Each partition on one thread unless asked otherwise.
    jobs = []

    class spy:
        def __getattr__(self, name):
            return getattr(eccfit._core, name)

        def sweep(self, *args):
            jobs.append(args[3])
            return eccfit._core.sweep(*args)

    monkeypatch.setattr(eccfit._sweep, "_core", spy())
    out = eccfit.sweep("eccfit_symbol_two", parts, exact=True)
    assert isinstance(out, dd.DataFrame) and out.npartitions == 4
    computed = out.compute(scheduler="sync")
    assert set(jobs) == {1} and len(jobs) >= 4
    local = eccfit.sweep("double_chip", table, exact=True)
    assert list(out.columns) == list(local.columns) and dict(out.dtypes) == dict(local.dtypes)
    pd.testing.assert_frame_equal(computed.astype(str), local.astype(str))
    jobs.clear()
    eccfit.sweep("double_chip", parts, jobs=3).compute(scheduler="sync")
    assert set(jobs) == {3}
    # A bad row is named by its row number in the whole table.
    table.loc[157, "width"] = "x5"
    with pytest.raises(ValueError, match=r"^row 157, column 'width': unknown device width 'x5'"):
        eccfit.sweep("double_chip", dd.from_pandas(table, npartitions=4)).compute(scheduler="sync")
    # Without known divisions each partition's index may start afresh: the
    # partition is named too.
    with pytest.raises(ValueError, match=r"^partition 3: row 7, column 'width': unknown device width 'x5'"):
        parts = dd.from_pandas(table, npartitions=4).clear_divisions()
        eccfit.sweep("double_chip", parts.map_partitions(lambda p: p.reset_index(drop=True))).compute(scheduler="sync")
