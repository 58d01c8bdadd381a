// The constants of the model's energy terms, written once: the energy terms
// evaluate with them, and the LAMMPS mapping turns them into the engine's
// coefficients. Energies in kJ/mol, lengths in Å; `epsilon` is the model's
// energy unit (kJ/mol) and `model_version` 2007 or 2009.
#pragma once

namespace quenlix {

// Electrostatic factor in kJ·Å/mol: Coulomb constant (J·Å/C²), elementary
// charge squared, Avogadro's number, J to kJ, multiplied in this order.
inline constexpr double coulomb_factor = 8.987551789e19 * 1.602176462e-19 * 1.602176462e-19 * 6.022045e23 * 0.001;

inline constexpr double nonbonded_cutoff = 50.0;      // Å, every non-bonded term is zero beyond it
inline constexpr double neighbour_list_radius = 52.0; // Å, the partners a neighbour list holds

inline constexpr double sigma2_at = 8.41116004;              // Å², adenine-thymine pairing (2.9002 Å)
inline constexpr double sigma2_gc = 8.23345636;              // Å², guanine-cytosine pairing (2.8694 Å)
inline constexpr double sigma2_contact = 0.7937005259840997; // Å², 2^(-1/3): mismatched bases repel within 1 Å
inline constexpr double solvent_r0 = 13.38;                  // Å, position of the solvent-induced well
inline constexpr double solvent_alpha = 0.1875;              // 1/Å, its steepness

// Bond: k2 Δ² + k4 Δ⁴.
inline constexpr double bond_k2(double epsilon) { return epsilon; }         // kJ/mol/Å²
inline constexpr double bond_k4(double epsilon) { return 100.0 * epsilon; } // kJ/mol/Å⁴

// Bend: k (θ − θ0)², kJ/mol/rad².
inline constexpr double bend_k(double epsilon, int model_version)
{
    return model_version == 2009 ? 1400.0 * epsilon : 200.0 * epsilon;
}

// Torsion: k (1 + cos(φ − δ)), kJ/mol.
inline constexpr double torsion_k(double epsilon, int model_version)
{
    return model_version == 2009 ? 28.0 * epsilon : 4.0 * epsilon;
}

// Well depths of the 12-10 base pairing, kJ/mol.
inline constexpr double pairing_epsilon_at(double epsilon, int model_version)
{
    return model_version == 2009 ? 2.0 * epsilon : (4.0 * epsilon + 4.0 * epsilon) / 3.0;
}
inline constexpr double pairing_epsilon_gc(double epsilon, int model_version)
{
    return model_version == 2009 ? 2.532 * epsilon : 4.0 * epsilon;
}

// The depth of the solvent-induced well of a sugar pair is
// salt_factor * solvent_epsilon * strand_length_factor, grouped in this
// order; it is 0 under model 2007.

// Depth unit of the solvent-induced term, 0 under model 2007.
inline constexpr double solvent_epsilon(int model_version, double epsilon)
{
    return model_version == 2009 ? 0.504982 * epsilon : 0.0;
}

// Salt factor of the solvent-induced term at `salt_molar` mol/L, 0 under model 2007.
inline constexpr double salt_factor(int model_version, double salt_molar)
{
    const double c = salt_molar;
    return model_version == 2009 ? 0.474876 * (1.0 + 1.0 / (10.9553 * c + 0.148378)) : 0.0;
}

// Length dependence of the solvent-induced depth for strands of n residues.
inline constexpr double strand_length_factor(double n) { return 1.0 - 1.0 / (1.40418 - 0.268231 * n); }

} // namespace quenlix
